// zabro-jack-peak: a small JACK client that listens to the given output ports
// and prints how many frames it heard and the largest absolute sample on each,
// and where sounds started on the first port: "onset <frame> <peak>" for each
// sample above 0.05 after a quarter of a second below 0.01, at the server's
// frame time, with the largest sample of the 50 ms from there.
//
//   zabro-jack-peak <frames> <stop-above> <port>...
//
// It prints "listening" once its ports are connected, then listens until it
// has heard <frames> frames or, when <stop-above> is above 0, a sample louder
// than that; after a minute without either it gives up and prints what it
// heard. It never starts a server (it uses the one named by
// JACK_DEFAULT_SERVER) and exits with status 2 when it cannot connect.

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int maxPorts = 8;

    // Finds where sounds start in one channel: a sample above `startLevel`
    // after `quietFrames` below `quietLevel`, and measures each one's peak.
    class OnsetFinder
    {
    public:
        static constexpr int maxOnsets = 256;
        static constexpr float startLevel = 0.05f, quietLevel = 0.01f;

        void prepare (double sampleRate)
        {
            quietFrames = static_cast<jack_nframes_t> (0.25 * sampleRate);
            peakFrames = static_cast<jack_nframes_t> (0.05 * sampleRate);
            framesQuiet = quietFrames;
        }

        void take (float sample, jack_nframes_t frame)
        {
            const float level = std::abs (sample);

            if (measuring < count.load() && frame - frames[measuring] < peakFrames)
                peaks[measuring] = std::max (peaks[measuring], level);

            if (level > startLevel && framesQuiet >= static_cast<long> (quietFrames) && count.load() < maxOnsets)
            {
                measuring = count.load();
                frames[measuring] = frame;
                peaks[measuring] = level;
                count.store (count.load() + 1);
            }

            framesQuiet = level < quietLevel ? framesQuiet + 1 : 0;
        }

        // Onsets whose peak was measured whole, at the server's frame times.
        void print (jack_nframes_t lastFrame) const
        {
            for (size_t i = 0; i < count.load(); ++i)
                if (lastFrame - frames[i] >= peakFrames)
                    std::printf ("onset %u %.9g\n", frames[i], static_cast<double> (peaks[i]));
        }

    private:
        jack_nframes_t quietFrames = 0, peakFrames = 0;
        long framesQuiet = 0;
        size_t measuring = 0;
        std::array<jack_nframes_t, maxOnsets> frames {};
        std::array<float, maxOnsets> peaks {};
        std::atomic<size_t> count { 0 };
    };

    struct Listener
    {
        jack_client_t* client = nullptr;
        std::vector<jack_port_t*> inputs;
        std::array<std::atomic<float>, maxPorts> peaks {};
        std::atomic<long> framesHeard { 0 };
        OnsetFinder onsets;
    };

    int process (jack_nframes_t numFrames, void* arg)
    {
        auto& listener = *static_cast<Listener*> (arg);

        for (size_t index = 0; index < listener.inputs.size(); ++index)
        {
            const auto* samples = static_cast<const float*> (jack_port_get_buffer (listener.inputs[index], numFrames));
            float peak = listener.peaks[index].load (std::memory_order_relaxed);

            for (jack_nframes_t i = 0; i < numFrames; ++i)
                peak = std::max (peak, std::abs (samples[i]));

            listener.peaks[index].store (peak, std::memory_order_relaxed);

            // At the server's frame times, which run on when a cycle of ours is missed.
            if (index == 0)
            {
                const jack_nframes_t cycleStart = jack_last_frame_time (listener.client);
                for (jack_nframes_t i = 0; i < numFrames; ++i)
                    listener.onsets.take (samples[i], cycleStart + i);
            }
        }

        listener.framesHeard.fetch_add (static_cast<long> (numFrames), std::memory_order_relaxed);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 4 || argc - 3 > maxPorts)
    {
        std::fprintf (stderr, "usage: %s <frames> <stop-above> <port>... (at most %d ports)\n", argv[0], maxPorts);
        return 1;
    }

    const long frames = std::atol (argv[1]);
    const float stopAbove = static_cast<float> (std::atof (argv[2]));
    const std::vector<std::string> sources (argv + 3, argv + argc);

    jack_status_t status {};
    jack_client_t* client = jack_client_open ("zabro-jack-peak", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "cannot connect to the JACK server (status 0x%x)\n", static_cast<unsigned> (status));
        return 2;
    }

    Listener listener;
    for (size_t index = 0; index < sources.size(); ++index)
    {
        const auto name = "in_" + std::to_string (index + 1);
        listener.inputs.push_back (jack_port_register (client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    listener.client = client;
    listener.onsets.prepare (jack_get_sample_rate (client));
    jack_set_process_callback (client, process, &listener);

    int result = 0;
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "cannot activate the client\n");
        result = 2;
    }

    for (size_t index = 0; result == 0 && index < sources.size(); ++index)
    {
        if (jack_connect (client, sources[index].c_str(), jack_port_name (listener.inputs[index])) != 0)
        {
            std::fprintf (stderr, "cannot connect %s\n", sources[index].c_str());
            result = 2;
        }
    }

    if (result == 0)
    {
        std::printf ("listening\n");
        std::fflush (stdout);

        const auto heardEnough = [&]
        {
            if (listener.framesHeard.load() >= frames)
                return true;
            for (size_t index = 0; index < sources.size(); ++index)
                if (stopAbove > 0.0f && listener.peaks[index].load() > stopAbove)
                    return true;
            return false;
        };

        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        while (! heardEnough() && std::chrono::steady_clock::now() < giveUpAt)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        // The process callback ends before what it measured is read.
        jack_deactivate (client);
        std::printf ("frames %ld\n", listener.framesHeard.load());
        for (size_t index = 0; index < sources.size(); ++index)
            std::printf ("peak %s %.9g\n", sources[index].c_str(), static_cast<double> (listener.peaks[index].load()));
        listener.onsets.print (jack_frame_time (client));
    }

    jack_client_close (client);
    return result;
}
