# Sourced by the app's tests: reads the plug-in's state from the settings file
# the framework's standalone holder writes.
#   pluginStateText SETTINGS_FILE
# prints the state's bytes, less its zero bytes (no text a test looks for
# holds one). The holder keeps the state as the value "filterState" in its own
# base 64: "<bytes>.<characters>", six bits a character, the lowest first.
pluginStateText()
{
    local encoded
    encoded=$(grep -o 'name="filterState" val="[^"]*"' "$1" | sed 's/.*val="//; s/"$//')
    LC_ALL=C awk -v text="$encoded" 'BEGIN {
        alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
        dot = index(text, ".")
        size = substr(text, 1, dot - 1) + 0
        chars = substr(text, dot + 1)
        bit = 0
        for (c = 1; c <= length(chars); c++) {
            value = index(alphabet, substr(chars, c, 1)) - 1
            for (b = 0; b < 6; b++) {
                if (int(value / 2 ^ b) % 2 == 1)
                    byte[int(bit / 8)] += 2 ^ (bit % 8)
                bit++
            }
        }
        for (i = 0; i < size; i++)
            if (byte[i] > 0)
                printf "%c", byte[i]
    }'
}
