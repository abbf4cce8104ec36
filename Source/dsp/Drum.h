#pragma once

// The voice table. The voice index (0 to 6) orders everything per voice in the
// plug-in: the engine's voices, the parameters, the presets and the editor rows.
namespace Drum
{
    inline constexpr int numVoices = 7;

    inline constexpr const char* shortName[numVoices] { "KICK", "SNARE", "CLAP", "C.HAT", "O.HAT", "TOM", "RIM" };
    inline constexpr const char* idStem[numVoices]    { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" };

    // The General MIDI percussion key that plays each voice.
    inline constexpr int generalMidiKey[numVoices] { 36, 38, 39, 42, 46, 45, 37 };

    enum Voice { kick, snare, clap, closedHat, openHat, tom, rim };
}
