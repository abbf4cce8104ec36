include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_vst3_wrapper(<target>)
#
# <target>, a VST3 plug-in target built from juce_audio_plugin_client_VST3, is
# compiled against a copy of JUCE 7.0.5's VST3 wrapper that mends what it
# trusted in what a host hands it.
#
# The state: the wrapper stores its own small value-tree (the bypass flag)
# behind the plug-in's state, followed by its length and the text
# "JUCEPrivateData". On restore it trusted that length: a state that ends in
# the text with a length larger than the state made it read before the start
# of the host's bytes, and hand the plug-in a length that wrapped around. The
# tree itself was read with the framework's reader, which trusts every count
# and length inside it (see StateGuard.h). The copy
#   - leaves all the bytes to the plug-in when the length does not fit,
#   - reads the tree only as far as StateGuard finds it consistent.
# Both faults were found by the VST3 state fuzz target (tests/fuzz).
#
# Parameter values: a normalised value from the host (setParamNormalized, a
# point of a process call's parameter changes) went to the parameter as it
# came, so a NaN made the whole output NaN and a value outside 0 to 1 reached
# the parameter's range conversion, and the program parameter turned it into
# an int that may not hold it. The copy ignores a value that is no finite
# number and clamps the others to 0 to 1.
#
# The setup: a sample rate of 0, below it, NaN or far beyond any audio
# interface's reached the engine's coefficients (divisions by 0, times no int
# holds). The copy refuses rates outside 8 kHz to 768 kHz and negative block
# sizes, and keeps the setup before. A process call that gave a count of buses
# but no buses had them read from a null pointer; the copy refuses it. All
# found by the VST3 processing fuzz target.
#
# The transport: the play head divided by the host's sample rate and frame
# rate as they came; one of 0 gave infinite or undefined times. The copy
# leaves those times at 0 and unset.
#
# Destruction: the component drops its processor holding the message
# manager's lock, the controller did not. A host that ends the component
# first leaves the controller's reference the last, and the processor was
# destroyed while its timers could fire on the plug-in's message thread, kept
# running by any other instance (the race mended in the LV2 wrapper too). The
# copy takes the lock there as well, and keeps the message thread running
# while the controller lives, as the component does.
#
# The audio thread: the wrapper locked the processor's callback lock around
# each block, which the audio thread must never wait for. The copy only tries
# it; while another thread holds it (suspending the processor) the block is
# silent, as a suspended processor's blocks are.
#
# The framework's wrapper unit is switched off (HEADER_FILE_ONLY) in the
# directory that defines <target>, which that property covers as a whole:
# call this for every VST3 plug-in target defined there. A JUCE whose wrapper
# differs from 7.0.5's is used as it is, with a warning.
function(zabro_fix_vst3_wrapper target)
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

    # A host's normalised values: ignored when not finite, for every parameter
    # of the controller (the MIDI controller ones are the SDK's, which clamp
    # but keep a NaN), clamped for the program parameter as the others are.
    _zabro_replace_once(text unmatched
[=[
    tresult PLUGIN_API setComponentState (IBStream* stream) override
    {
]=]
[=[
    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override
    {
        if (! std::isfinite (value))
            return kResultFalse;

        return EditController::setParamNormalized (tag, value);
    }

    tresult PLUGIN_API setComponentState (IBStream* stream) override
    {
]=])

    _zabro_replace_once(text unmatched
[=[
        bool setNormalized (Vst::ParamValue v) override
        {
            const auto programValue = getProgramValueFromNormalised (v);
]=]
[=[
        bool setNormalized (Vst::ParamValue v) override
        {
            v = jlimit (0.0, 1.0, v);
            const auto programValue = getProgramValueFromNormalised (v);
]=])

    _zabro_replace_once(text unmatched
[=[
            ParamChangeInfo result;
            return queue->getPoint (index, result.offsetSamples, result.value) == kResultTrue
                   ? makeOptional (result)
                   : nullopt;
]=]
[=[
            ParamChangeInfo result;

            if (queue->getPoint (index, result.offsetSamples, result.value) != kResultTrue
                || ! std::isfinite (result.value))
                return Optional<ParamChangeInfo>{};

            result.value = jlimit (0.0, 1.0, result.value);
            return makeOptional (result);
]=])

    # The play head's times, only from rates that divide.
    _zabro_replace_once(text unmatched
[=[
        info.setTimeInSeconds (static_cast<double> (*info.getTimeInSamples()) / processContext.sampleRate);
]=]
[=[
        info.setTimeInSeconds (processContext.sampleRate > 0.0
                                   ? static_cast<double> (*info.getTimeInSamples()) / processContext.sampleRate
                                   : 0.0);
]=])

    _zabro_replace_once(text unmatched
[=[
        info.setEditOriginTime (info.getFrameRate().hasValue()
]=]
[=[
        info.setEditOriginTime (info.getFrameRate().hasValue() && info.getFrameRate()->getEffectiveRate() > 0.0
]=])

    # Sample rates that no audio interface runs at, and negative block sizes:
    # refused, the setup before stays.
    _zabro_replace_once(text unmatched
[=[
        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;
]=]
[=[
        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;

        if (! (newSetup.sampleRate >= 8000.0 && newSetup.sampleRate <= 768000.0) || newSetup.maxSamplesPerBlock < 0)
            return kResultFalse;
]=])

    # Bus counts without the buses: no block.
    _zabro_replace_once(text unmatched
[=[
        if (pluginInstance == nullptr)
            return kResultFalse;

        if ((processSetup.symbolicSampleSize == Vst::kSample64) != pluginInstance->isUsingDoublePrecision())
]=]
[=[
        if (pluginInstance == nullptr)
            return kResultFalse;

        if ((data.numInputs > 0 && data.inputs == nullptr) || (data.numOutputs > 0 && data.outputs == nullptr))
            return kInvalidArgument;

        if ((processSetup.symbolicSampleSize == Vst::kSample64) != pluginInstance->isUsingDoublePrecision())
]=])

    # The audio thread never waits for the callback lock.
    _zabro_replace_once(text unmatched
[=[
            const ScopedLock sl (pluginInstance->getCallbackLock());

            pluginInstance->setNonRealtime (data.processMode == Vst::kOffline);
]=]
[=[
            const ScopedTryLock sl (pluginInstance->getCallbackLock());

            if (! sl.isLocked())
            {
                buffer.clear();
                return;
            }

            pluginInstance->setNonRealtime (data.processMode == Vst::kOffline);
]=])

    # The controller's reference to the processor may be the last one (the
    # host ended the component first): dropped holding the message manager's
    # lock, as the component drops its own, so that no timer of the processor
    # runs on the plug-in's message thread while it is destroyed. The
    # controller keeps the framework and the message thread running for as
    # long as it lives, as the component does: without them nothing would
    # ever grant the lock.
    _zabro_replace_once(text unmatched
[=[
    //==============================================================================
    VSTComSmartPtr<JuceAudioProcessor> audioProcessor;
]=]
[=[
    //==============================================================================
   #if JUCE_LINUX || JUCE_BSD
    ScopedJuceInitialiser_GUI libraryInitialiser;
    SharedResourcePointer<MessageThread> messageThread;
   #endif
    VSTComSmartPtr<JuceAudioProcessor> audioProcessor;
]=])

    _zabro_replace_once(text unmatched
[=[
        if (auto* pluginInstance = getPluginInstance())
            pluginInstance->removeListener (this);

        audioProcessor = nullptr;
]=]
[=[
        if (auto* pluginInstance = getPluginInstance())
            pluginInstance->removeListener (this);

       #if JUCE_LINUX || JUCE_BSD
        const MessageManagerLock lockWhileProcessorMayBeDestroyed;
       #endif
        audioProcessor = nullptr;
]=])

    if(NOT unmatched STREQUAL "")
        message(WARNING "${target}: JUCE's VST3 wrapper is used unchanged: ${original} differs from 7.0.5 "
                        "(${unmatched}). Check that it still reads a damaged state, a host's NaN and the transport safely.")
        return()
    endif()

    _zabro_compile_copy_instead(${target} "${wrapperUnit}" "${copy}" "${text}")
endfunction()
