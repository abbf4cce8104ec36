// zabro-jack-peak: a small JACK client that listens to the given output ports
// and prints how many frames it heard and the largest absolute sample on each.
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

    struct Listener
    {
        std::vector<jack_port_t*> inputs;
        std::array<std::atomic<float>, maxPorts> peaks {};
        std::atomic<long> framesHeard { 0 };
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

        std::printf ("frames %ld\n", listener.framesHeard.load());
        for (size_t index = 0; index < sources.size(); ++index)
            std::printf ("peak %s %.9g\n", sources[index].c_str(), static_cast<double> (listener.peaks[index].load()));
    }

    jack_client_close (client);
    return result;
}
