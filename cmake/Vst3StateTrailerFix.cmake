include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_vst3_state_trailer(<target>)
#
# JUCE 7.0.5's VST3 wrapper stores its own small value-tree (the bypass flag)
# behind the plug-in's state, followed by its length and the text
# "JUCEPrivateData". On restore it trusts that length: a state that ends in the
# text with a length larger than the state makes it read before the start of
# the host's bytes, and hand the plug-in a length that wrapped around. The
# tree itself is read with the framework's reader, which trusts every count
# and length inside it (see StateGuard.h). <target>, a VST3 plug-in target
# built from juce_audio_plugin_client_VST3, is compiled against a copy of the
# wrapper that
#   - leaves all the bytes to the plug-in when the length does not fit,
#   - reads the tree only as far as StateGuard finds it consistent.
# Both faults were found by the VST3 fuzz target (tests/fuzz).
#
# The framework's wrapper unit is switched off (HEADER_FILE_ONLY) in the
# directory that defines <target>, which that property covers as a whole:
# call this for every VST3 plug-in target defined there. A JUCE whose wrapper
# differs from 7.0.5's is used as it is, with a warning.
function(zabro_fix_vst3_state_trailer target)
    set(clientDir "juce_audio_plugin_client")
    set(wrapperUnit "${JUCE_MODULES_DIR}/${clientDir}/juce_audio_plugin_client_VST3.cpp")
    set(original "${JUCE_MODULES_DIR}/${clientDir}/VST3/juce_VST3_Wrapper.cpp")
    set(copy "${CMAKE_BINARY_DIR}/juce-overrides/${clientDir}/VST3/juce_VST3_Wrapper.cpp")
    # Compiled from elsewhere, the copy finds the module's utilities by the module's path.
    _zabro_read_framework_source("${original}" text)
    string(REPLACE "#include \"../utility/" "#include \"${clientDir}/utility/" text "${text}")
    set(unmatched "")

    _zabro_replace_once(text unmatched
[=[
#include <juce_audio_processors/format_types/juce_VST3Common.h>
]=]
[=[
#include <juce_audio_processors/format_types/juce_VST3Common.h>
#include "StateGuard.h"
]=])

    _zabro_replace_once(text unmatched
[=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
]=]
[=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // The tree, its length, the text and the 8 zero bytes before the tree must fit.
                if (privateDataSize <= size && size - privateDataSize >= jucePrivDataIdentifierSize + 2 * sizeof (uint64))
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
]=])

    _zabro_replace_once(text unmatched
[=[
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
]=]
[=[
                auto privateData = ValueTree::readFromData (data, StateGuard::consistentPrefixLength (data, static_cast<size_t> (sizeInBytes)));
]=])

    if(NOT unmatched STREQUAL "")
        message(WARNING "${target}: JUCE's VST3 wrapper is used unchanged: ${original} differs from 7.0.5 "
                        "(${unmatched}). Check that a damaged state trailer is still read safely.")
        return()
    endif()

    _zabro_compile_copy_instead(${target} "${wrapperUnit}" "${copy}" "${text}")
endfunction()
