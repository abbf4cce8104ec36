#pragma once

// The voice table. The voice index (0 to 6) orders everything per voice in the
// plug-in: the engine's voices, the parameters, the presets and the editor rows.
namespace Drum
{
    inline constexpr int numVoices = 7;

    inline constexpr const char* shortName[numVoices] { "KICK", "SNARE", "CLAP", "C.HAT", "O.HAT", "TOM", "RIM" };
    inline constexpr const char* idStem[numVoices]    { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" };

    enum Voice { kick, snare, clap, closedHat, openHat, tom, rim };
}
