include("${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake")

# zabro_fix_lv2_atom_parser(<target>)
#
# JUCE 7.0.5's LV2 wrapper reads a patch:Set's value with
# NumericAtomParser::parseNumericAtom (juce_LV2Common.h), which points past the
# atom before it checks that there is one: a patch:Set without a patch:value
# makes it add to a null pointer (undefined behaviour, reported by
# UndefinedBehaviorSanitizer). <target>, an LV2 plug-in target, is compiled
# against a copy of the header whose parser returns nothing for a missing atom
# first.
#
# A JUCE whose header no longer holds the faulty code is used as it is; the
# LV2 fuzz target (tests/fuzz) tells whether that JUCE still needs a fix.
function(zabro_fix_lv2_atom_parser target)
    set(header "juce_audio_processors/format_types/juce_LV2Common.h")
    set(original "${JUCE_MODULES_DIR}/${header}")
    set(overrideRoot "${CMAKE_CURRENT_BINARY_DIR}/juce-overrides")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    # Debian's file has CRLF line ends; the copy gets plain ones.
    file(READ "${original}" text)
    string(REPLACE "\r\n" "\n" text "${text}")

    set(faulty "    Optional<Target> parseNumericAtom (const LV2_Atom* atom) const\n    {\n        return parseNumericAtom<Target> (atom, atom + 1);\n")
    string(FIND "${text}" "${faulty}" faultyAt)

    if(faultyAt EQUAL -1)
        message(STATUS "JUCE's LV2 atom parser is used unchanged (${original} differs from 7.0.5)")
        return()
    endif()

    string(REPLACE "${faulty}"
        "    Optional<Target> parseNumericAtom (const LV2_Atom* atom) const\n    {\n        if (atom == nullptr)\n            return {};\n\n        return parseNumericAtom<Target> (atom, atom + 1);\n"
        text "${text}")

    zabro_write_if_changed("${overrideRoot}/${header}" "${text}")

    target_include_directories(${target} BEFORE PRIVATE "${overrideRoot}")
endfunction()
