// zabro-jack-peak: a small JACK client that listens to the given output ports
// for a while and prints the largest absolute sample it heard on each.
//
//   zabro-jack-peak <seconds> <port>...
//
// It never starts a server (it uses the one named by JACK_DEFAULT_SERVER) and
// exits with status 2 when it cannot connect.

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
    if (argc < 3 || argc - 2 > maxPorts)
    {
        std::fprintf (stderr, "usage: %s <seconds> <port>... (at most %d ports)\n", argv[0], maxPorts);
        return 1;
    }

    const double seconds = std::atof (argv[1]);
    const std::vector<std::string> sources (argv + 2, argv + argc);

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
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));

        std::printf ("frames %ld\n", listener.framesHeard.load());
        for (size_t index = 0; index < sources.size(); ++index)
            std::printf ("peak %s %.9g\n", sources[index].c_str(), static_cast<double> (listener.peaks[index].load()));
    }

    jack_client_close (client);
    return result;
}
