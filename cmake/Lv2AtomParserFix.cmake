include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_lv2_atom_parser(<target>)
#
# JUCE 7.0.5's LV2 wrapper reads numbers from the host's atoms (a patch:Set's
# value, the transport's time:frame and time:bar, the block length option)
# with NumericAtomParser (juce_LV2Common.h), which
#   - points past the atom before it checks that there is one: a patch:Set
#     without a patch:value makes it add to a null pointer;
#   - converts a float or double atom to an integer type whatever its value:
#     a time:frame of -2.5e24 or NaN is undefined behaviour.
# Both were reported by UndefinedBehaviorSanitizer in the LV2 fuzz target
# (tests/fuzz). <target>, an LV2 plug-in target, is compiled against a copy of
# the header whose parser returns nothing for a missing atom, and nothing for
# a floating-point value outside the integer type's range, as for an atom of a
# type it does not read.
#
# A JUCE whose header differs from 7.0.5's is used as it is, with a warning;
# the LV2 fuzz target tells whether that JUCE still needs a fix.
function(zabro_fix_lv2_atom_parser target)
    set(header "juce_audio_processors/format_types/juce_LV2Common.h")
    set(original "${JUCE_MODULES_DIR}/${header}")
    set(overrideRoot "${CMAKE_CURRENT_BINARY_DIR}/juce-overrides")
    _zabro_read_framework_source("${original}" text)
    set(unmatched "")

    _zabro_replace_once(text unmatched
[=[
    template <typename T> struct Tag { LV2_URID urid; };
]=]
[=[
    template <typename T> struct Tag { LV2_URID urid; };

    // A floating-point value converts to an integer type only inside its range (NaN is outside).
    template <typename Target, typename Source>
    static bool fits (Source value)
    {
        if constexpr (std::is_integral_v<Target> && std::is_floating_point_v<Source>)
            return value >= (Source) std::numeric_limits<Target>::min()
                && value < -(Source) std::numeric_limits<Target>::min();
        else
            return true;
    }
]=])

    _zabro_replace_once(text unmatched
[=[
        if (atom.type == head.urid && atom.size == sizeof (Head))
            return static_cast<Target> (*reinterpret_cast<const Head*> (data));
]=]
[=[
        if (atom.type == head.urid && atom.size == sizeof (Head))
        {
            const auto value = *reinterpret_cast<const Head*> (data);

            if (! fits<Target> (value))
                return {};

            return static_cast<Target> (value);
        }
]=])

    _zabro_replace_once(text unmatched
[=[
    Optional<Target> parseNumericAtom (const LV2_Atom* atom) const
    {
        return parseNumericAtom<Target> (atom, atom + 1);
]=]
[=[
    Optional<Target> parseNumericAtom (const LV2_Atom* atom) const
    {
        if (atom == nullptr)
            return {};

        return parseNumericAtom<Target> (atom, atom + 1);
]=])

    if(NOT unmatched STREQUAL "")
        message(WARNING "${target}: JUCE's LV2 atom parser is used unchanged: ${original} differs from 7.0.5 "
                        "(${unmatched}). Run the LV2 fuzz target to check it.")
        return()
    endif()

    zabro_write_if_changed("${overrideRoot}/${header}" "${text}")

    target_include_directories(${target} BEFORE PRIVATE "${overrideRoot}")
endfunction()
