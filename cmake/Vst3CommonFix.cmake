include("${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake")

# zabro_fix_vst3_common_header(<target>)
#
# <target>'s copy of the VST3 wrapper is compiled against a copy of
# juce_VST3Common.h that mends three faults.
#
# JUCE 7.0.5's VST3 wrapper renders every block into scratch channels sized to
# the maximum block size the host announced in setupProcessing, as many as the
# buses had then. A host that then sends a longer block makes the plug-in
# write, and the wrapper copy back, past the end of those channels; a host
# that changes the bus arrangement without activating the plug-in again gets
# channels past the last scratch channel (null or beyond the channel array).
# <target>'s copy of the wrapper is compiled against a copy of
# juce_VST3Common.h whose scratch buffer first grows to the length of such a
# block and to the channels the buses use (an allocation on the audio thread,
# made only for a host that breaks its own announcement, instead of a heap
# overrun). The second was found by the VST3 processing fuzz target.
#
# A SysEx data event was copied by the size the host gave, cast to int: a
# size past what an int holds asked for a negative allocation, and an event
# without bytes was copied from a null pointer. The copy ignores such events.
# Found by the VST3 processing fuzz target.
#
# A speaker arrangement from the host is turned into channel types through a
# signed 64-bit BigInteger, which negates the speaker of the top bit (no VST3
# speaker, but a host may send it) past what an int64 holds. The copy finds
# the speaker's bit without it. Found by the VST3 processing fuzz target.
#
# A JUCE whose header no longer holds the faulty code is used as it is; the
# host-level test of an over-long block tells whether that JUCE still needs a
# fix.
function(zabro_fix_vst3_common_header target)
    set(header "juce_audio_processors/format_types/juce_VST3Common.h")
    set(original "${JUCE_MODULES_DIR}/${header}")
    set(overrideRoot "${CMAKE_CURRENT_BINARY_DIR}/juce-overrides")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    file(READ "${original}" text)

    set(scratchMember "    auto* getNextChannelBuffer() { return buffer.getWritePointer (channelCounter++); }\n")
    set(mappedBufferStart "        scratchBuffer.clear();\n        channels.clear();\n")
    set(speakerBit "    auto channelType = BigInteger (static_cast<int64> (type)).findNextSetBit (0);\n")
    set(sysExCopy "                return MidiMessage::createSysExMessage (e.data.bytes, (int) e.data.size);\n")
    string(FIND "${text}" "${scratchMember}" scratchAt)
    string(FIND "${text}" "${mappedBufferStart}" mappedAt)
    string(FIND "${text}" "${speakerBit}" speakerAt)
    string(FIND "${text}" "${sysExCopy}" sysExAt)

    if(scratchAt EQUAL -1 OR mappedAt EQUAL -1 OR speakerAt EQUAL -1 OR sysExAt EQUAL -1)
        message(STATUS "JUCE's juce_VST3Common.h is used unchanged (${original} differs from 7.0.5)")
        return()
    endif()

    string(REPLACE "${scratchMember}"
        "${scratchMember}\n    void ensureSize (int numChannels, int numSamples)\n    {\n        if (numChannels > buffer.getNumChannels() || numSamples > buffer.getNumSamples())\n            buffer.setSize (jmax (numChannels, buffer.getNumChannels()), jmax (numSamples, buffer.getNumSamples()));\n    }\n"
        text "${text}")
    string(REPLACE "${mappedBufferStart}"
        "        scratchBuffer.ensureSize (countUsedClientChannels (inputMap, outputMap), (int) data.numSamples);\n${mappedBufferStart}"
        text "${text}")

    string(REPLACE "${speakerBit}"
        "    auto channelType = -1;\n\n    for (int bit = 0; bit < 64 && channelType < 0; ++bit)\n        if (((static_cast<uint64> (type) >> bit) & 1) != 0)\n            channelType = bit;\n"
        text "${text}")

    string(REPLACE "${sysExCopy}"
        "                if (e.data.bytes == nullptr || e.data.size > (Steinberg::uint32) std::numeric_limits<int>::max() - 2)\n                    return {};\n\n${sysExCopy}"
        text "${text}")

    zabro_write_if_changed("${overrideRoot}/${header}" "${text}")

    target_include_directories(${target} BEFORE PRIVATE "${overrideRoot}")
endfunction()
