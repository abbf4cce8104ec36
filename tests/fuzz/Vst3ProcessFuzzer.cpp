// What a VST3 host sends the built plug-in on every block, and the calls
// around it, through the module as a host that does not use JUCE drives it.
// The first byte chooses OSK ZABRO or OSK ZABRO Multi; the rest makes a run of
// calls in any order: setupProcessing, setBusArrangements, activateBus,
// setActive, setProcessing, process, the component's state saved and
// restored, and the controller's setParamNormalized. A process call carries
// any block length (0 to past the announced maximum), either sample size,
// buses and channels that are missing, too few or null, parameter changes
// with any IDs, offsets and values (NaN, infinities, outside 0 to 1), note
// and other events at any offset and in any order, and a transport with any
// tempo, position, loop and flags.
//
// After every process call each sample the plug-in was given is finite. When
// the host kept its promises (set up and activated in that order, processing,
// nothing reconfigured since, a block no longer than announced in the sample
// size set up, and no SysEx data event, which the framework copies to the
// heap) the call allocated nothing, and locked nothing but the framework's
// listener locks of each parameter the block changed.

#include "FuzzInput.h"
#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "MemoryBStream.h"
#include "RealtimeCallCounter.h"
#include "Vst3HostBlock.h"
#include "Vst3Module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    using namespace Steinberg;

    constexpr int maxCalls = 48;
    // Sizes the bus and channel arrays, and fillOutputs indexes them by the plug-in's own bus
    // count unclamped. It therefore has to be at least the number of audio outputs either plug-in
    // reports.
    constexpr int maxBuses = 10;
    // One more than stereo, so a bus can come with a channel too many. It is also the stride of
    // the flat channel arrays: bus 2, channel 1 lies at 2 * 3 + 1 = 7 of the 30 slots.
    constexpr int maxChannels = 3;
    constexpr int largestAnnouncedBlock = 4096;
    // 8208 samples, the length of each channel's memory. A block may run well past the announced
    // maximum and still lie inside what the host allocated.
    constexpr int longestBlock = 2 * largestAnnouncedBlock + 16;
    constexpr int maxParameterQueues = 8;
    constexpr int maxPointsPerQueue = 4;
    constexpr int maxEventsPerBlock = 32;

    // What stays the same for a module over the whole run, read once so that later inputs need not
    // ask for the bus count and the parameter list again.
    struct Plugin
    {
        Vst3Module module;
        int numOutputBuses = 0;
        std::vector<Vst::ParamID> parameterIds;

        explicit Plugin (const char* binary) : module (binary)
        {
            // A module that failed to load leaves the bus count at 0 and the ID list empty;
            // LLVMFuzzerInitialize tests for both before the first input.
            if (! module.isLoaded())
                return;

            // An instance made just to be questioned; it ends with this constructor, while the
            // module stays open for the hosts to come.
            const auto instance = module.createConnectedPair();
            if (instance.component != nullptr)
                numOutputBuses = instance.component->getBusCount (Vst::kAudio, Vst::kOutput);
            if (instance.controller != nullptr)
                for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
                    if (Vst::ParameterInfo info {}; instance.controller->getParameterInfo (i, info) == kResultOk)
                        parameterIds.push_back (info.id);
        }
    };

    // Never unloaded: the plug-ins' message threads run until the process ends.
    Plugin& loadedPlugin (bool multi)
    {
        // The first call opens both modules, whichever is asked for, so the loading is over before
        // the first input runs.
        static auto* zabro = new Plugin (ZABRO_VST3_BINARY);
        static auto* zabroMulti = new Plugin (ZABRO_MULTI_VST3_BINARY);
        return multi ? *zabroMulti : *zabro;
    }

    // Mostly what hosts use, sometimes anything at all.
    double takeSampleRate (FuzzInput& input)
    {
        // 224 is 7 * 32, so each of the seven rates gets 32 of the 256 byte values; 9, for
        // instance, gives 9 % 7 = 2, which is 96000. The other 32 values, one in eight, take any
        // double.
        constexpr double usual[] { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0, 8000.0, 88200.0 };
        const auto choice = input.take<std::uint8_t>();
        return choice < 224 ? usual[choice % std::size (usual)] : input.take<double>();
    }

    // A normalised value: in 0 to 1 mostly, else at or past its ends, NaN,
    // infinite, or any double.
    double takeNormalised (FuzzInput& input)
    {
        constexpr auto infinity = std::numeric_limits<double>::infinity();
        constexpr double awkward[] { 0.0, 1.0, -0.5, 1.5, -1.0e300, 1.0e300, infinity, -infinity,
                                     std::numeric_limits<double>::quiet_NaN(), 1.0e-310 };
        const auto choice = input.take<std::uint8_t>();
        // Dividing by 65535 rather than 65536 lets both ends be reached exactly: 0 gives 0.0 and
        // 65535 gives 1.0.
        if (choice < 160)
            return input.take<std::uint16_t>() / 65535.0;
        // The 80 values from 160 to 239 fall evenly on the ten entries, eight each; 168 gives
        // entry 8, the NaN.
        if (choice < 240)
            return awkward[choice % std::size (awkward)];
        return input.take<double>();
    }

    // A sample offset: inside the block mostly, else at its edges or anywhere.
    int32 takeOffset (FuzzInput& input, int32 numSamples)
    {
        const auto choice = input.take<std::uint8_t>();
        // An empty block would make the upper end -1, so it is held at 0. The offset 0 is then
        // already past the end of a block of no samples.
        if (choice < 200)
            return input.takeInRange (0, std::max (0, numSamples - 1));
        // The two nearest offsets outside the block: -1 just before it, and numSamples, the first
        // one after its last sample.
        if (choice < 240)
            return (choice % 2 == 0) ? -1 : numSamples;
        return input.take<int32>();
    }

    // Seven times in eight a parameter the controller listed, else any ID at all, which may or may
    // not exist.
    Vst::ParamID takeParameterId (FuzzInput& input, const std::vector<Vst::ParamID>& known)
    {
        // The empty test comes first, so with no known IDs no choosing byte is used up and the
        // index range below never ends at -1.
        if (known.empty() || input.take<std::uint8_t>() >= 224)
            return input.take<Vst::ParamID>();
        return known[static_cast<std::size_t> (input.takeInRange (0, static_cast<int> (known.size()) - 1))];
    }

    // The host's side of one instance: the calls it makes, what it has
    // promised the plug-in so far, and the memory it processes in.
    class Host
    {
    public:
        Host (Plugin& pluginToDrive, FuzzInput& bytes)
            : plugin (pluginToDrive), input (bytes), instance (plugin.module.createConnectedPair())
        {
            // Checked before the component is used on the next lines. The instance is already made
            // here, as members are initialised in the order they are declared and it needs plugin
            // before it.
            fuzzRequire (instance.isComplete(), "the factory makes a component and a controller that connect");
            void* object = nullptr;
            // The query hands over a reference of its own, which the destructor gives back.
            fuzzRequire (instance.component->queryInterface (Vst::IAudioProcessor_iid, &object) == kResultOk,
                         "the component is an audio processor");
            processor = static_cast<Vst::IAudioProcessor*> (object);
        }

        // The input may end in the middle of processing, so the plug-in is stopped and then
        // deactivated whatever it was last told. The processor's reference goes here, before the
        // instance member is destroyed and terminates the component.
        ~Host()
        {
            processor->setProcessing (false);
            instance.component->setActive (false);
            processor->release();
        }

        // One byte picks the call. Seven of the nine remainders name one call each, while 7 and 8
        // both fall to process, so blocks come about twice as often as any other call: 25 % 9 is
        // 7, a block.
        void makeOneCall()
        {
            switch (input.take<std::uint8_t>() % 9)
            {
                case 0: setupProcessing(); break;
                case 1: setBusArrangements(); break;
                case 2: activateBus(); break;
                case 3: setActive(); break;
                case 4: setProcessing(); break;
                case 5: saveAndRestoreState(); break;
                case 6: setParamNormalized(); break;
                default: process(); break;
            }
        }

        Host (const Host&) = delete;
        Host& operator= (const Host&) = delete;

    private:
        // Called ahead of each change that a host may make only while the plug-in is inactive.
        // Made while active, the change ends the promise until the next proper activation, even if
        // the plug-in refuses it; made while inactive, it costs nothing, since setActive works the
        // promise out anew.
        void reconfigured() noexcept
        {
            if (active)
                keptPromises = false;
        }

        void setupProcessing()
        {
            reconfigured();
            Vst::ProcessSetup setup {};
            // The modes run from 0 to 2, so 3 is a mode that does not exist.
            setup.processMode = input.takeInRange (0, 3);
            setup.symbolicSampleSize = input.take<std::uint8_t>() < 240 ? input.takeInRange (Vst::kSample32, Vst::kSample64)
                                                                        : input.take<int32>();
            // Starts at -1 so that a negative and a zero maximum are announced as well.
            setup.maxSamplesPerBlock = input.takeInRange (-1, largestAnnouncedBlock);
            setup.sampleRate = takeSampleRate (input);

            // A setup the plug-in refuses leaves the earlier one in force, and process goes on
            // building its blocks from that. Once one setup is accepted, setUp stays true for the
            // life of the host.
            if (processor->setupProcessing (setup) == kResultOk)
            {
                announced = setup;
                setUp = true;
            }
        }

        // The answer is not kept, since the plug-in may refuse. Before each block that could be
        // held to the realtime promise, busesAreArranged asks it which arrangement it really has.
        void setBusArrangements()
        {
            reconfigured();
            std::array<Vst::SpeakerArrangement, maxBuses> outputs {};
            Vst::SpeakerArrangement input0 = Vst::SpeakerArr::kStereo;
            const auto numOutputs = input.takeInRange (0, maxBuses);
            for (int bus = 0; bus < numOutputs; ++bus)
            {
                // kEmpty asks for a bus without channels and k51 for six, more than fillOutputs
                // ever gives; a bus that took k51 can therefore never count as arranged.
                constexpr Vst::SpeakerArrangement usual[] { Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono,
                                                            Vst::SpeakerArr::kEmpty, Vst::SpeakerArr::k51 };
                const auto choice = input.take<std::uint8_t>();
                outputs[static_cast<std::size_t> (bus)] = choice < 240 ? usual[choice % std::size (usual)]
                                                                       : input.take<Vst::SpeakerArrangement>();
            }
            const auto numInputs = input.take<std::uint8_t>() < 240 ? 0 : 1;
            processor->setBusArrangements (&input0, numInputs, outputs.data(), numOutputs);
        }

        void activateBus()
        {
            reconfigured();
            const auto type = input.take<std::uint8_t>() < 240 ? input.takeInRange (Vst::kAudio, Vst::kEvent) : input.take<int32>();
            const auto direction = input.takeInRange (Vst::kInput, Vst::kOutput);
            // Both ends are deliberate: -1 lies before the first bus and maxBuses past the last
            // slot the host has.
            const auto index = input.takeInRange (-1, maxBuses);
            instance.component->activateBus (type, direction, index, static_cast<TBool> (input.take<std::uint8_t>() & 1));
        }

        void setActive()
        {
            const bool state = (input.take<std::uint8_t>() & 1) != 0;
            instance.component->setActive (state);
            // Has to be worked out before active changes on the next line, as it needs the old
            // state. Only a step from inactive to active after an accepted setup earns the
            // promise. A second activation in a row loses it, and it takes a deactivation and a
            // fresh activation to win it back.
            keptPromises = state && setUp && ! active;
            active = state;
        }

        void setProcessing()
        {
            // Kept apart from the active state: a start sent before the activation still counts
            // for the blocks after it.
            processing = (input.take<std::uint8_t>() & 1) != 0;
            processor->setProcessing (processing);
        }

        // Does not call reconfigured, because a host may restore a state while the plug-in runs.
        // The next block is still held to allocating nothing.
        void saveAndRestoreState()
        {
            MemoryBStream saved ({}, MemoryBStream::Size::none);
            fuzzRequire (instance.component->getState (&saved) == kResultOk, "the state saves");

            MemoryBStream forComponent (saved.bytes(), MemoryBStream::Size::honest);
            fuzzRequire (instance.component->setState (&forComponent) == kResultOk, "the saved state restores");
            // A second stream over the same bytes, since the component's reading has moved the
            // first one on from its start.
            MemoryBStream forController (saved.bytes(), MemoryBStream::Size::honest);
            instance.controller->setComponentState (&forController);
        }

        void setParamNormalized()
        {
            const auto id = takeParameterId (input, plugin.parameterIds);
            instance.controller->setParamNormalized (id, takeNormalised (input));

            const auto& known = plugin.parameterIds;
            const auto value = instance.controller->getParamNormalized (id);
            // IDs the controller never listed are let through, as nothing is promised for them. A
            // NaN on a listed parameter fails here, because both comparisons with it are false.
            fuzzRequire (std::find (known.begin(), known.end(), id) == known.end() || (value >= 0.0 && value <= 1.0),
                         "a parameter's value stays in 0 to 1");
        }

        // Builds one block in the host's own memory, decides whether the realtime promise applies,
        // makes the call with the counter running, then looks at the samples.
        void process()
        {
            // The announced maximum can be -1 or 0, and is 0 until a setup is accepted; the floor
            // of 1 keeps the range valid. A block of 1 sample is then longer than announced and
            // not held to the promise.
            const auto announcedLength = std::max (1, static_cast<int> (announced.maxSamplesPerBlock));
            const auto numSamples = input.take<std::uint8_t>() < 224 ? input.takeInRange (0, announcedLength)
                                                                     : input.takeInRange (0, longestBlock);
            const bool doubles = input.take<std::uint8_t>() < 240 ? announced.symbolicSampleSize == Vst::kSample64
                                                                  : (input.take<std::uint8_t>() & 1) != 0;

            Vst::ProcessData data;
            data.processMode = announced.processMode;
            data.symbolicSampleSize = doubles ? Vst::kSample64 : Vst::kSample32;
            // Set before the fill functions run, as they place their offsets relative to it.
            data.numSamples = numSamples;
            fillOutputs (data, doubles);
            fillParameterChanges (data);
            const bool sysEx = fillEvents (data);
            fillTransport (data);
            data.outputParameterChanges = (input.take<std::uint8_t>() & 1) != 0 ? &outputChanges : nullptr;
            outputChanges.clear();

            // Settled before the counter starts, because busesAreArranged calls into the plug-in
            // and its work must not be counted as the block's. An announced sample size that is
            // neither of the two known ones never matches here, so such a setup is never held to
            // the promise.
            const bool realtimeExpected = keptPromises && processing && ! sysEx
                                       && numSamples <= announced.maxSamplesPerBlock
                                       && data.symbolicSampleSize == announced.symbolicSampleSize
                                       && busesAreArranged (data);
            {
                // The inner scope holds the call and the reading of its counts; the filling above
                // and the finite check below stay outside it.
                const ScopedRealtimeCallCount count;
                processor->process (data);

                // For each parameter a block changes, the framework takes two
                // locks of its own: the parameter's listener lock, then the
                // processor's to reach its one listener, the wrapper's controller.
                if (realtimeExpected)
                {
                    fuzzRequire (count.allocations() == 0, "a block as promised allocates nothing");
                    // Three queues allow six locks, and a block without queues allows none.
                    fuzzRequire (count.locks() <= 2 * static_cast<std::size_t> (inputChanges.getParameterCount()),
                                 "a block as promised locks nothing but the listener locks of the parameters it changes");
                }
            }

            fuzzRequire (outputsAreFinite (data, doubles), "every sample the plug-in is given is finite");
        }

        // The buses a host would give, or fewer, more, or with channels missing.
        void fillOutputs (Vst::ProcessData& data, bool doubles)
        {
            const auto choice = input.take<std::uint8_t>();
            data.numOutputs = choice < 192 ? plugin.numOutputBuses : input.takeInRange (0, maxBuses);
            // The same byte decides both: 0x2f gives the right bus count with a null bus array.
            // The loop below fills the buses even so.
            data.outputs = (choice & 0x0f) == 0x0f ? nullptr : buses.data();

            for (int bus = 0; bus < data.numOutputs; ++bus)
            {
                auto& buffers = buses[static_cast<std::size_t> (bus)];
                buffers = {};
                const auto layout = input.take<std::uint8_t>();
                buffers.numChannels = layout < 224 ? 2 : input.takeInRange (0, maxChannels);

                for (int channel = 0; channel < buffers.numChannels; ++channel)
                {
                    const auto index = static_cast<std::size_t> (bus * maxChannels + channel);
                    const bool missing = input.take<std::uint8_t>() >= 252;
                    // Both sample sizes lose the channel together, so busesAreArranged can look at
                    // floatChannels whichever size the block uses.
                    floatChannels[index] = missing ? nullptr : floatSamples[index].data();
                    doubleChannels[index] = missing ? nullptr : doubleSamples[index].data();
                    // Clears the full length, so a value left by an earlier block cannot fail the
                    // finite check, and a channel the plug-in leaves alone reads as silence.
                    floatSamples[index].fill (0.0f);
                    doubleSamples[index].fill (0.0);
                }

                const auto first = static_cast<std::size_t> (bus * maxChannels);
                // The two buffer pointers share one union, so this null holds for 64-bit blocks
                // too, and busesAreArranged needs to test just the one.
                if (layout == 255)
                    buffers.channelBuffers32 = nullptr;
                else if (doubles)
                    buffers.channelBuffers64 = &doubleChannels[first];
                else
                    buffers.channelBuffers32 = &floatChannels[first];
            }
        }

        // The list is filled even when the plug-in is handed null in its place. Offsets are added
        // as they come, unsorted, and a queue stops being made once the input runs out.
        void fillParameterChanges (Vst::ProcessData& data)
        {
            const auto numSamples = data.numSamples;
            inputChanges.clear();
            data.inputParameterChanges = input.take<std::uint8_t>() < 32 ? nullptr : &inputChanges;

            for (int queue = input.takeInRange (0, maxParameterQueues); --queue >= 0 && ! input.isEmpty();)
                if (auto* points = inputChanges.addQueue (takeParameterId (input, plugin.parameterIds)))
                    for (int point = input.takeInRange (0, maxPointsPerQueue); --point >= 0;)
                        points->add (takeOffset (input, numSamples), takeNormalised (input));
        }

        // The events of a block; true when a SysEx data event is among them.
        bool fillEvents (Vst::ProcessData& data)
        {
            inputEvents.clear();
            data.inputEvents = input.take<std::uint8_t>() < 16 ? nullptr : &inputEvents;
            bool sysEx = false;

            for (int count = input.takeInRange (0, maxEventsPerBlock); --count >= 0 && ! input.isEmpty();)
            {
                Vst::Event event {};
                event.busIndex = input.take<std::uint8_t>() < 240 ? 0 : input.take<int32>();
                event.sampleOffset = takeOffset (input, data.numSamples);
                event.ppqPosition = input.take<double>();
                event.flags = input.take<std::uint16_t>();
                // Not a short-circuiting or: fillEvent has to run for each event, also after a
                // SysEx one was found, since it fills the event in.
                sysEx |= fillEvent (event);
                inputEvents.addEvent (event);
            }

            return sysEx;
        }

        // One event of a kind the bytes choose; true for a SysEx data event.
        bool fillEvent (Vst::Event& event)
        {
            // One byte does two jobs. Below 128 the fields stay in their proper ranges, from 128
            // they are anything; the remainder by 10 picks the kind. So 1 is a proper note-on and
            // 131 a note-on with any pitch and channel.
            const auto kind = input.take<std::uint8_t>();
            const auto pitch = static_cast<int16> (kind < 128 ? input.takeInRange (0, 127) : input.take<int16>());
            const auto channel = static_cast<int16> (kind < 128 ? input.takeInRange (0, 15) : input.take<int16>());
            const auto level = kind < 128 ? input.take<std::uint8_t>() / 255.0f : input.take<float>();

            switch (kind % 10)
            {
                case 0: case 1: case 2: case 3:
                    event.type = Vst::Event::kNoteOnEvent;
                    // A braced list is evaluated from left to right, so the same bytes reach the
                    // same fields with any compiler.
                    event.noteOn = { channel, pitch, input.take<float>(), level, input.take<int32>(), input.take<int32>() };
                    return false;
                case 4: case 5:
                    event.type = Vst::Event::kNoteOffEvent;
                    event.noteOff = { channel, pitch, level, input.take<int32>(), input.take<float>() };
                    return false;
                case 6:
                    event.type = Vst::Event::kPolyPressureEvent;
                    event.polyPressure = { channel, pitch, level, input.take<int32>() };
                    return false;
                case 7:
                    event.type = Vst::Event::kDataEvent;
                    event.data.type = Vst::DataEvent::kMidiSysEx;
                    // At most the array's own 64 bytes, which belong to the host and so outlive
                    // the process call.
                    event.data.size = static_cast<uint32> (input.takeInRange (0, static_cast<int> (sysExBytes.size())));
                    event.data.bytes = sysExBytes.data();
                    // A host's broken SysEx that can be told: no bytes, or a
                    // size past what an int holds.
                    if (kind >= 128)
                    {
                        if ((input.take<std::uint8_t>() & 1) != 0)
                            event.data.bytes = nullptr;
                        else
                            event.data.size |= 0x80000000u;
                    }
                    // True for the broken forms as well, so a block with one of them is not held
                    // to the promise.
                    return true;
                case 8:
                    event.type = Vst::Event::kLegacyMIDICCOutEvent;
                    event.midiCCOut = { input.take<uint8>(), input.take<int8>(), input.take<int8>(), input.take<int8>() };
                    return false;
                default:
                    // The kinds the plug-in has no use for, and ones no host
                    // sends. Not a data event: its bytes would be the scale's.
                    event.type = input.take<std::uint8_t>() < 128 ? static_cast<uint16> (input.takeInRange (4, 7))
                                                                  : input.take<uint16>();
                    if (event.type == Vst::Event::kDataEvent)
                        event.type = Vst::Event::kScaleEvent;
                    event.scale = { pitch, channel, 0, noText.data() };
                    return false;
            }
        }

        // The context is filled even when the plug-in gets null. Three times in four its main
        // fields agree with each other and with the setup; the state flags, the system time and
        // the clock fields are arbitrary either way.
        void fillTransport (Vst::ProcessData& data)
        {
            data.processContext = input.take<std::uint8_t>() < 32 ? nullptr : &transport;
            const bool plausible = input.take<std::uint8_t>() < 192;

            transport = {};
            transport.state = input.take<uint32>();
            transport.sampleRate = plausible ? announced.sampleRate : input.take<double>();
            transport.projectTimeSamples = plausible ? input.takeInRange (0, 1 << 30) : input.take<int64>();
            transport.systemTime = input.take<int64>();
            transport.continousTimeSamples = input.take<int64>();
            transport.projectTimeMusic = plausible ? input.take<std::uint16_t>() / 64.0 : input.take<double>();
            // The start of the bar, counted in bars of four quarter notes whatever the time
            // signature below says: position 10.5 gives floor (2.625) * 4 = 8.
            transport.barPositionMusic = plausible ? std::floor (transport.projectTimeMusic / 4.0) * 4.0 : input.take<double>();
            transport.cycleStartMusic = plausible ? input.takeInRange (0, 64) : input.take<double>();
            // Never before the loop's start, though equal to it when the length drawn is 0.
            transport.cycleEndMusic = plausible ? transport.cycleStartMusic + input.takeInRange (0, 64) : input.take<double>();
            transport.tempo = plausible ? input.takeInRange (20, 300) + input.take<std::uint8_t>() / 256.0 : input.take<double>();
            transport.timeSigNumerator = plausible ? input.takeInRange (1, 16) : input.take<int32>();
            // Gives 1, 2, 4, 8 or 16.
            transport.timeSigDenominator = plausible ? 1 << input.takeInRange (0, 4) : input.take<int32>();
            transport.smpteOffsetSubframes = input.take<int32>();
            transport.frameRate = { input.take<uint32>(), input.take<uint32>() };
            transport.samplesToNextClock = input.take<int32>();
        }

        // Whether every output bus is there, with its arrangement's channels, none missing.
        bool busesAreArranged (const Vst::ProcessData& data) const
        {
            if (data.outputs == nullptr || data.numOutputs != plugin.numOutputBuses)
                return false;

            for (int bus = 0; bus < data.numOutputs; ++bus)
            {
                Vst::SpeakerArrangement arrangement {};
                const auto& buffers = data.outputs[bus];
                if (processor->getBusArrangement (Vst::kOutput, bus, arrangement) != kResultOk
                    || buffers.numChannels != Vst::SpeakerArr::getChannelCount (arrangement)
                    || buffers.channelBuffers32 == nullptr)
                    return false;

                for (int channel = 0; channel < buffers.numChannels; ++channel)
                    if (floatChannels[static_cast<std::size_t> (bus * maxChannels + channel)] == nullptr)
                        return false;
            }

            return true;
        }

        // Reads the host's own arrays by index and not through the bus pointers, so a channel
        // handed over as null can still be read, as the zeros it was filled with. Only the block's
        // own samples are looked at, not the memory after them.
        bool outputsAreFinite (const Vst::ProcessData& data, bool doubles) const
        {
            if (data.outputs == nullptr)
                return true;

            for (int bus = 0; bus < data.numOutputs; ++bus)
                for (int channel = 0; channel < data.outputs[bus].numChannels; ++channel)
                {
                    const auto index = static_cast<std::size_t> (bus * maxChannels + channel);
                    for (int i = 0; i < data.numSamples; ++i)
                        if (! std::isfinite (doubles ? doubleSamples[index][static_cast<std::size_t> (i)]
                                                     : static_cast<double> (floatSamples[index][static_cast<std::size_t> (i)])))
                            return false;
                }

            return true;
        }

        Plugin& plugin;
        FuzzInput& input;
        Vst3Module::Instance instance;
        Vst::IAudioProcessor* processor = nullptr;

        // Stands until the plug-in accepts a setup; its maximum of 0 keeps early blocks to 0 or 1
        // sample, apart from the deliberately long ones.
        Vst::ProcessSetup announced { Vst::kRealtime, Vst::kSample32, 0, 0.0 };
        bool setUp = false, active = false, processing = false, keptPromises = false;

        BlockParameterChanges inputChanges, outputChanges;
        BlockEventList inputEvents;
        Vst::ProcessContext transport {};
        // From here on, the memory that the process data points into. As members these arrays stay
        // in place for the whole call and are used again by the next one.
        std::array<Vst::AudioBusBuffers, maxBuses> buses {};
        std::array<Vst::Sample32*, maxBuses * maxChannels> floatChannels {};
        std::array<Vst::Sample64*, maxBuses * maxChannels> doubleChannels {};
        std::array<std::array<Vst::Sample32, longestBlock>, maxBuses * maxChannels> floatSamples {};
        std::array<std::array<Vst::Sample64, longestBlock>, maxBuses * maxChannels> doubleSamples {};
        std::array<uint8, 64> sysExBytes { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
        std::array<Vst::TChar, 1> noText {};
    };
}

// Runs once before the first input, so a module that cannot be used shows up here and not as a
// finding of some input.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    for (const bool multi : { false, true })
    {
        fuzzRequire (loadedPlugin (multi).module.isLoaded(), "the VST3 module loads and makes its factory");
        fuzzRequire (! loadedPlugin (multi).parameterIds.empty(), "the controller lists its parameters");
        fuzzRequire (loadedPlugin (multi).numOutputBuses > 0, "the component has audio outputs");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzInput input (data, size);
    // On the heap because the sample arrays alone take nearly 3 MB. Each input gets a new host and
    // with it a new instance, so no plug-in state set by one input is met by the next through its
    // instance. The host keeps reading from the same input, after the byte taken here.
    const auto host = std::make_unique<Host> (loadedPlugin ((input.take<std::uint8_t>() & 1) != 0), input);

    // Ends when the bytes run out or after 48 calls, which bounds the time a long input can take.
    for (int call = 0; call < maxCalls && ! input.isEmpty(); ++call)
        host->makeOneCall();

    return 0;
}
