// Measures the engine as a share of one core (CPU time divided by the audio
// time rendered) for a busy kit and an idle instance, of OSK ZABRO and of OSK
// ZABRO Multi with all its outputs; what the recursions that an idle instance
// must keep running cost on their own; the cost of painting the whole
// editor window in the software renderer; how zabro-render's time grows
// with the number of notes on one tick; and a pattern played with the host's
// transport against the same notes sent as MIDI; and a busy kit with 100
// bound control changes in every block against the same blocks without them.

#include "PluginProcessor.h"
#include "Renderer.h"
#include "ZabroMultiProcessor.h"
#include "dsp/BiquadBank.h"
#include "dsp/HatVoice.h"
#include "midi/MidiTargets.h"
#include "seq/HostLockedSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
    }

    // Summary lines in the order the benchmarks ran; a benchmark function runs several
    // times while its iteration count is chosen, and its last (measured) run wins.
    std::vector<std::pair<std::string, std::string>> summary;

    void report (const std::string& name, const std::string& figure)
    {
        for (auto& line : summary)
            if (line.first == name)
            {
                line.second = figure;
                return;
            }

        summary.emplace_back (name, figure);
    }

    std::string rateText (double sampleRate)
    {
        return juce::String (sampleRate / 1000.0, sampleRate == 44100.0 ? 1 : 0).toStdString() + "k";
    }

    // Every voice is struck again every 300 ms, the voices spread evenly over that time,
    // so all seven are always sounding.
    class BusyGroove
    {
    public:
        explicit BusyGroove (double sampleRate)
            : period (juce::roundToInt (0.3 * sampleRate))
        {
            for (int voice = 0; voice < numVoices; ++voice)
                nextStrike[voice] = voice * period / numVoices;
        }

        void fill (juce::MidiBuffer& midi, int numSamples)
        {
            midi.clear();
            for (int voice = 0; voice < numVoices; ++voice)
                for (; nextStrike[voice] < position + numSamples; nextStrike[voice] += period)
                    midi.addEvent (juce::MidiMessage::noteOn (10, keys[voice], (juce::uint8) 100),
                                   static_cast<int> (nextStrike[voice] - position));
            position += numSamples;
        }

    private:
        static constexpr int numVoices = 7;
        static constexpr int keys[numVoices] { 36, 38, 39, 42, 46, 45, 37 };
        const int period;
        juce::int64 nextStrike[numVoices] {};
        juce::int64 position = 0;
    };

    // Runs render once per benchmark iteration, each rendering samplesPerRender
    // samples at sampleRate, and reports CPU time over audio time.
    template <typename Render>
    void measureShareOfCore (benchmark::State& state, const std::string& summaryName, double sampleRate,
                             int samplesPerRender, int decimals, Render&& render)
    {
        const auto cpuStart = threadCpuSeconds();
        for (auto _ : state)
            render();
        const auto cpuSeconds = threadCpuSeconds() - cpuStart;

        const auto audioSeconds = static_cast<double> (state.iterations()) * samplesPerRender / sampleRate;
        const auto corePercent = 100.0 * cpuSeconds / audioSeconds;
        state.counters["core_percent"] = corePercent;
        report (summaryName, juce::String (corePercent, decimals).toStdString() + " % of one core");
    }

    // OSK ZABRO's stereo output, or every stereo output of OSK ZABRO Multi.
    template <typename Processor>
    void measureEngine (benchmark::State& state, const std::string& label, bool busy)
    {
        const auto sampleRate = static_cast<double> (state.range (0));
        const auto blockSize = static_cast<int> (state.range (1));

        Processor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        BusyGroove groove (sampleRate);

        // A few seconds first: a busy kit in full swing, an idle one long silent.
        for (int rendered = 0; rendered < 3 * sampleRate; rendered += blockSize)
        {
            if (busy)
                groove.fill (midi, blockSize);
            processor.processBlock (buffer, midi);
        }
        midi.clear();

        measureShareOfCore (state, label + " " + rateText (sampleRate) + "/" + std::to_string (blockSize),
                            sampleRate, blockSize, 3, [&]
        {
            if (busy)
                groove.fill (midi, blockSize);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        });
    }

    // The recursions an idle instance cannot skip, each measured alone at
    // 48 kHz: every sample waits on the one before, so their cost is set by
    // the latency of each step rather than by the amount of arithmetic.
    constexpr double floorRate = 48000.0;

    template <typename RenderChunk>
    void measureRecursion (benchmark::State& state, const std::string& name, RenderChunk&& renderChunk)
    {
        measureShareOfCore (state, name + " 48k", floorRate, maxChunkLength, 4, renderChunk);
    }

    // Both hats' twelve square oscillators, stepped as the engine steps them.
    __attribute__ ((target ("avx2"))) void stepHatOscillators (HatVoice::OscillatorPair& hats, float* squares) noexcept
    {
        for (int i = 0; i < maxChunkLength; ++i)
            hats.next (squares[i], squares[chunkCapacity + i]);
    }

    void hatOscillators (benchmark::State& state)
    {
        if (! __builtin_cpu_supports ("avx2"))
        {
            state.SkipWithError ("needs AVX2");
            return;
        }

        HatVoice closedHat = HatVoice::closed(), openHat = HatVoice::open();
        for (auto* hat : { &closedHat, &openHat })
        {
            hat->prepare (floorRate);
            hat->setParameters (0.5f, 0.5f);
        }

        float squares[2 * chunkCapacity];
        measureRecursion (state, "idle floor: hat oscillators", [&]
        {
            HatVoice::OscillatorPair hats (closedHat, openHat);
            stepHatOscillators (hats, squares);
            hats.store();
            benchmark::DoNotOptimize (squares);
        });
    }

    // The engine's six filters side by side, as it runs them: the ones on
    // raw noise (snare, clap, rim), the hats' high-passes and the kick's.
    void filters (benchmark::State& state)
    {
        constexpr int numSections = 6;
        Biquad sectionState[numSections];
        for (auto& filter : sectionState)
            filter.setBandPass (3000.0, floorRate, 2.0);

        float inputs[numSections][chunkCapacity], outputs[numSections][chunkCapacity];
        std::uint32_t noiseState = 1;
        for (auto& row : inputs)
            fillNoise (noiseState, row, maxChunkLength);

        Biquad* const sections[numSections] { &sectionState[0], &sectionState[1], &sectionState[2],
                                              &sectionState[3], &sectionState[4], &sectionState[5] };
        float* const sectionOutputs[numSections] { outputs[0], outputs[1], outputs[2], outputs[3], outputs[4], outputs[5] };
        measureRecursion (state, "idle floor: six filters", [&]
        {
            BiquadBank::process (sections, [&inputs] (int i, float* x)
            {
                for (int k = 0; k < numSections; ++k)
                    x[k] = inputs[k][i];
            }, sectionOutputs, maxChunkLength);
            benchmark::DoNotOptimize (outputs);
        });
    }

    void paintEditor (benchmark::State& state)
    {
        ZabroProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

        const auto paint = [&]
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        };

        paint();  // typefaces and glyphs are loaded on first use

        const auto cpuStart = threadCpuSeconds();
        for (auto _ : state)
            paint();
        const auto cpuSeconds = threadCpuSeconds() - cpuStart;

        const auto msPerPaint = 1000.0 * cpuSeconds / static_cast<double> (state.iterations());
        const auto corePercentAt15 = 100.0 * msPerPaint * 15.0 / 1000.0;  // 15 paints a second
        state.counters["ms_per_paint"] = msPerPaint;
        state.counters["core_percent_at_15fps"] = corePercentAt15;

        report ("editor paint " + std::to_string (editor->getWidth()) + " x " + std::to_string (editor->getHeight()),
                juce::String (msPerPaint, 2).toStdString() + " ms per paint, "
                    + juce::String (corePercentAt15, 1).toStdString() + " % of one core at 15 paints per second");
    }

    // zabro-render's loop over a file whose notes all fall on its first tick:
    // 0.1 s at 48 kHz in 512-sample blocks. The time should grow in step with
    // the number of notes.
    void notesOnOneTick (benchmark::State& state)
    {
        const auto notes = static_cast<int> (state.range (0));
        juce::MidiMessageSequence events;
        for (int i = 0; i < notes; ++i)
            events.addEvent (juce::MidiMessage::noteOn (10, 36 + i % 12, (juce::uint8) 100), 0.0);

        const RenderFormat format { 48000.0, 512, 2, 4800, 0 };
        ZabroProcessor processor;

        const auto cpuStart = threadCpuSeconds();
        for (auto _ : state)
            render (processor, events, format, [] (const juce::AudioBuffer<float>&) {});
        const auto msPerRender = 1000.0 * (threadCpuSeconds() - cpuStart) / static_cast<double> (state.iterations());

        state.counters["ms_per_render"] = msPerRender;
        report ("render of " + std::to_string (notes) + " notes on one tick", juce::String (msPerRender, 2).toStdString() + " ms");
    }

    // A busy pattern for the drum machine: every voice on several steps, accents
    // and swing, 16 steps.
    void programBusyPattern (PatternBank& bank)
    {
        for (int index = 0; index < PatternBank::defaultLength; ++index)
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                if ((index + voice) % 3 == 0)
                    bank.setStep (0, voice, index, index % 4 == 0 ? PatternBank::Step::accent() : PatternBank::Step::on());
    }

    // The densest pattern there is: 64 steps of every voice, each a ratchet of four.
    void programDensestPattern (PatternBank& bank)
    {
        bank.setLength (0, PatternBank::maxLength);
        for (int index = 0; index < PatternBank::maxLength; ++index)
            for (int voice = 0; voice < Drum::numVoices; ++voice)
            {
                auto step = PatternBank::Step::withVelocity (60 + index);
                step.ratchet = PatternBank::Step::maximumRatchet;
                bank.setStep (0, voice, index, step);
            }
    }

    // A host's transport looping a stretch of blocks at 120 BPM from the song's start.
    class LoopingTransport : public juce::AudioPlayHead
    {
    public:
        LoopingTransport (double rate, int blockLength) : sampleRate (rate), blockSize (blockLength) {}

        void setBlock (int block) { position = block * blockSize * tempo / (60.0 * sampleRate); }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (tempo);
            info.setPpqPosition (position);
            return info;
        }

    private:
        static constexpr double tempo = 120.0;
        double sampleRate;
        int blockSize;
        double position = 0.0;
    };

    enum class Pattern { busy, densest };

    // The pattern played with the host (withHost), or the same notes sent as
    // MIDI, at 48 kHz in 512-sample blocks; the loop is 8 s, four bars.
    void sequencedEngine (benchmark::State& state, Pattern pattern, bool withHost)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512, loopBlocks = 750;

        ZabroProcessor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        auto& machine = processor.getModel().drumMachine();
        if (pattern == Pattern::busy)
            programBusyPattern (machine.patterns());
        else
            programDensestPattern (machine.patterns());
        machine.sequencer().setSwing (0.6);

        LoopingTransport transport (sampleRate, blockSize);
        std::vector<juce::MidiBuffer> notes (loopBlocks);
        HostLockedSequencer reference (machine.patterns(), machine.live());
        reference.prepare (sampleRate);
        for (int block = 0; block < loopBlocks; ++block)
        {
            transport.setBlock (block);
            notes[static_cast<size_t> (block)].ensureSize (DrumMachine::notesBytes);
            reference.process (HostTransport::from (&transport), 0, false, machine.sequencer().swing(), FillSwitch {}, notes[static_cast<size_t> (block)], blockSize);
        }

        machine.setPlayWithHost (withHost);
        processor.setPlayHead (&transport);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer empty;
        int block = 0;
        const auto renderBlock = [&]
        {
            transport.setBlock (block);
            processor.processBlock (buffer, withHost ? empty : notes[static_cast<size_t> (block)]);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            block = (block + 1) % loopBlocks;
        };

        for (int b = 0; b < loopBlocks; ++b)
            renderBlock();

        const std::string name = pattern == Pattern::busy ? "pattern" : "densest pattern";
        measureShareOfCore (state, name + (withHost ? " with the host 48k/512" : ", the same notes as MIDI 48k/512"),
                            sampleRate, blockSize, 3, renderBlock);
        processor.setPlayHead (nullptr);
    }

    // What the drum machine adds to every block while the sequencer is off: a
    // fresh one, the host's transport playing, a few host notes to look at.
    void drumMachineOff (benchmark::State& state)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;

        DrumMachine machine;
        machine.prepare (sampleRate);
        LoopingTransport transport (sampleRate, blockSize);
        transport.setBlock (100);
        const auto playing = HostTransport::from (&transport);

        juce::MidiBuffer hostNotes, notes;
        BusyGroove (sampleRate).fill (hostNotes, blockSize);
        notes.ensureSize (8192);

        measureShareOfCore (state, "drum machine alone, sequencer off 48k/512", sampleRate, blockSize, 4, [&]
        {
            notes.clear();
            machine.process (playing, hostNotes, notes, blockSize);
            benchmark::DoNotOptimize (notes.data.getRawDataPointer());
        });
    }

    // A busy kit with every parameter bound (CCs 0 to 22, any channel), its
    // blocks without control changes or with 100 on the bound numbers: the
    // same values in every block (what routing them costs) or new ones (which
    // the engine then follows, as it follows a host's automation).
    enum class BoundChanges { none, holding, moving };

    void boundControlChanges (benchmark::State& state, BoundChanges changes)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        constexpr int changesPerBlock = 100;

        ZabroProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        for (int target = 0; target < MidiTargets::numParameters; ++target)
            processor.getModel().midiLearn().bind ({ target, MidiBinding::anyChannel, target });

        // The blocks' MIDI, made before the measurement: a loop of a busy
        // groove, each block's CCs spread over it.
        constexpr int loopBlocks = 64;
        std::vector<juce::MidiBuffer> blocks (loopBlocks);
        BusyGroove groove (sampleRate);
        for (int b = 0; b < loopBlocks; ++b)
        {
            auto& midi = blocks[static_cast<size_t> (b)];
            groove.fill (midi, blockSize);
            const int move = changes == BoundChanges::moving ? b * 7 : 0;
            if (changes != BoundChanges::none)
                for (int i = 0; i < changesPerBlock; ++i)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, i % MidiTargets::numParameters, (move + i * 13) % 128),
                                   i * blockSize / changesPerBlock);
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        int block = 0;
        const auto renderBlock = [&]
        {
            processor.processBlock (buffer, blocks[static_cast<size_t> (block)]);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            block = (block + 1) % loopBlocks;
        };

        for (int rendered = 0; rendered < 3 * sampleRate; rendered += blockSize)
            renderBlock();

        const char* names[] { "busy, without CCs 48k/512", "busy with 100 bound CCs a block, values held 48k/512",
                              "busy with 100 bound CCs a block, values moving 48k/512" };
        measureShareOfCore (state, names[static_cast<int> (changes)], sampleRate, blockSize, 3, renderBlock);
    }

    template <typename Processor>
    void registerEngineBenchmarks (const std::string& group, const std::string& summaryPrefix)
    {
        for (const auto busy : { true, false })
        {
            const std::string label = summaryPrefix + (busy ? "busy" : "idle");
            auto* benchmark = benchmark::RegisterBenchmark ((group + "/" + (busy ? "busy" : "idle")).c_str(),
                                                            [label, busy] (benchmark::State& state) { measureEngine<Processor> (state, label, busy); });
            benchmark->ArgNames ({ "rate", "block" })->Unit (benchmark::kMicrosecond);
            for (const auto rate : { 44100, 48000, 96000 })
                for (const auto block : { 64, 512 })
                    benchmark->Args ({ rate, block });
        }
    }

    void registerBenchmarks()
    {
        registerEngineBenchmarks<ZabroProcessor> ("engine", "");
        registerEngineBenchmarks<ZabroMultiProcessor> ("engine-multi", "multi ");

        benchmark::RegisterBenchmark ("idle-floor/hat-oscillators", hatOscillators)->Unit (benchmark::kNanosecond);
        benchmark::RegisterBenchmark ("idle-floor/filters", filters)->Unit (benchmark::kNanosecond);
        benchmark::RegisterBenchmark ("editor/paint", paintEditor)->Unit (benchmark::kMillisecond);
        for (const auto& [name, pattern] : { std::pair { "", Pattern::busy }, std::pair { "densest-", Pattern::densest } })
        {
            const auto p = pattern;
            benchmark::RegisterBenchmark ((std::string ("sequencer/") + name + "with-host").c_str(),
                                          [p] (benchmark::State& state) { sequencedEngine (state, p, true); })
                ->Unit (benchmark::kMicrosecond);
            benchmark::RegisterBenchmark ((std::string ("sequencer/") + name + "as-midi").c_str(),
                                          [p] (benchmark::State& state) { sequencedEngine (state, p, false); })
                ->Unit (benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark ("sequencer/off", drumMachineOff)->Unit (benchmark::kNanosecond);
        for (const auto& [name, changes] : { std::pair { "without-ccs", BoundChanges::none }, std::pair { "100-bound-ccs-held", BoundChanges::holding },
                                             std::pair { "100-bound-ccs-moving", BoundChanges::moving } })
        {
            const auto c = changes;
            benchmark::RegisterBenchmark ((std::string ("midi-learn/") + name).c_str(), [c] (benchmark::State& state) { boundControlChanges (state, c); })
                ->Unit (benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark ("render/notes-on-one-tick", notesOnOneTick)
            ->ArgName ("notes")->Arg (1000)->Arg (10000)->Arg (50000)->Unit (benchmark::kMillisecond);
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::cout << "\nSummary (CPU time / audio time rendered; multi: all eight outputs stereo):\n";
    for (const auto& [name, figure] : summary)
        std::cout << "  " << name << ": " << figure << "\n";

    return 0;
}
