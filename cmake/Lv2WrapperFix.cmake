include("${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake")

# zabro_fix_lv2_wrapper(<target>)
#
# JUCE 7.0.5's LV2 wrapper tells the host a parameter's value only after the
# plug-in itself has changed it, and has no answer to a host's patch:Get. A
# host then shows values the plug-in does not have. <target>, an LV2 plug-in
# target built from juce_audio_plugin_client_LV2, is compiled against a copy
# of the wrapper that also reports every parameter's value
#   - on the first run() after activation,
#   - after a state or preset restore (state:interface),
#   - in answer to a patch:Get (for the property it names, or for all),
# in the same patch:Set form as before, written in run(). Reports that do not
# fit into the atom output wait for the following blocks.
#
# The copy also skips MIDI events of no bytes: the framework's MidiBuffer reads
# a status byte in any case, past the end of the host's sequence when such an
# event comes last. And it destroys the processor holding the message
# manager's lock: the host deletes an instance on a thread of its own while
# the processor's timers (the parameter tree's) fire on the plug-in's own
# message thread, which could run a timer callback on a processor half
# destroyed. Besides, the copy
#   - sets no time signature from a transport's beats per bar that no int holds;
#   - writes into the atom output only events that fit whole (the framework's
#     forge left a sequence that claimed more than it held);
#   - reads no object event with a property that runs past the object's end
#     (the framework's queries read beyond it);
#   - ignores a patch:Set whose value is NaN (the parameter took it, and the
#     output went NaN);
#   - decodes no state whose base64 text declares more bytes than it holds
#     (the framework allocated the declared size, up to 2^64 - 1).
# All of these were found by the LV2 fuzz target (tests/fuzz).
#
# And the copy's play head keeps the host's transport between time:Position
# events. Hosts send one only when the transport changes (it starts, stops,
# jumps or changes tempo); the framework forgot it after one block, so a
# plug-in following the host's position lost it from the second block on.
# A playing transport now moves on by each block's length at its tempo, until
# the next position arrives, and the tempo is read at full precision.
#
# The framework's wrapper source is switched off (HEADER_FILE_ONLY) in the
# directory that defines <target>, which that property covers as a whole: call
# this for every LV2 plug-in target defined there, or those left out lose
# their wrapper. A JUCE whose wrapper differs from 7.0.5's is used as it is,
# with a warning; the lilv host tests tell whether it still needs a fix.
function(zabro_fix_lv2_wrapper target)
    set(clientDir "juce_audio_plugin_client")
    set(wrapperUnit "${JUCE_MODULES_DIR}/${clientDir}/juce_audio_plugin_client_LV2.cpp")
    set(original "${JUCE_MODULES_DIR}/${clientDir}/LV2/juce_LV2_Client.cpp")
    set(copy "${CMAKE_BINARY_DIR}/juce-overrides/${clientDir}/LV2/juce_LV2_Client.cpp")
    _zabro_read_framework_source("${original}" text)
    set(unmatched "")

    # Marks for reports, and reports that did not fit stay marked.
    _zabro_replace_once(text unmatched
[=[
    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)
    {
        stateCache.ifSet ([this, &callback] (size_t parameterIndex, float, uint32_t bits)
        {
            const Options options { (bits & newClientValue) != 0,
                                    (bits & gestureBegan)   != 0,
                                    (bits & gestureEnded)   != 0 };

            callback (*legacyParameters.getParamForIndex ((int) parameterIndex),
                      indexToUridMap[parameterIndex],
                      options);
        });
    }
]=]
[=[
    // Every parameter is reported with its current value in the next run().
    void reportAllValues() noexcept
    {
        for (size_t index = 0; index < indexToUridMap.size(); ++index)
            stateCache.setBits (index, newClientValue);
    }

    // The parameter published under this property, if any, is reported in the next run().
    void reportValue (LV2_URID urid) noexcept
    {
        const auto it = uridToIndexMap.find (urid);

        if (it != uridToIndexMap.end())
            stateCache.setBits (it->second, newClientValue);
    }

    /*  The callback returns false when it could not write a parameter's report;
        the parameter then stays marked for the next call.
    */
    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)
    {
        stateCache.ifSet ([this, &callback] (size_t parameterIndex, float, uint32_t bits)
        {
            const Options options { (bits & newClientValue) != 0,
                                    (bits & gestureBegan)   != 0,
                                    (bits & gestureEnded)   != 0 };

            if (! callback (*legacyParameters.getParamForIndex ((int) parameterIndex),
                            indexToUridMap[parameterIndex],
                            options))
                stateCache.setBits (parameterIndex, bits);
        });
    }
]=])

    _zabro_replace_once(text unmatched
[=[
    void activate() {}
]=]
[=[
    // The host learns every value once it starts running the plug-in.
    void activate() { parameters.reportAllValues(); }
]=])

    _zabro_replace_once(text unmatched
[=[
            patchSetHelper.processPatchSet (event, Callback { *this });
]=]
[=[
            // An object with a property that runs past its end is not read.
            if (! hasWholeProperties (event))
                return;

            patchSetHelper.processPatchSet (event, Callback { *this });
            answerPatchGet (event);
]=])

    # The state change goes out before the reports, which may fill the port.
    _zabro_replace_once(text unmatched
[=[
        parameters.forEachChangedParameter ([&] (const AudioProcessorParameter& param,
                                                 LV2_URID paramUrid,
                                                 const ParameterStorage::Options& options)
        {
]=]
[=[
        // A state change that does not fit whole waits for the next block.
        if (hasRoomFor (*forge, stateChangedEventSize) && shouldSendStateChange.exchange (false))
        {
            lv2_atom_forge_frame_time (forge, 0);
            lv2_shared::ObjectFrame { forge, (uint32_t) 0, mLV2_STATE__StateChanged };
        }

        parameters.forEachChangedParameter ([&] (const AudioProcessorParameter& param,
                                                 LV2_URID paramUrid,
                                                 const ParameterStorage::Options& options)
        {
            // A report that does not fit whole waits for the next block.
            if (options.parameterValue && ! hasRoomFor (*forge, patchSetEventSize))
                return false;

]=])

    _zabro_replace_once(text unmatched
[=[
            if (options.gestureEnd)
                sendTouched (false);
        });

        if (shouldSendStateChange.exchange (false))
        {
            lv2_atom_forge_frame_time (forge, 0);
            lv2_shared::ObjectFrame { forge, (uint32_t) 0, mLV2_STATE__StateChanged };
        }
]=]
[=[
            if (options.gestureEnd)
                sendTouched (false);

            return true;
        });
]=])

    _zabro_replace_once(text unmatched
[=[
    void deactivate() {}
]=]
[=[
    // The bytes one patch:Set report takes in the output sequence: the event
    // and object headers, and two properties whose 4-byte values (a URID and
    // a float) are padded to 8 bytes.
    static constexpr uint32_t patchSetEventSize = (uint32_t) (sizeof (LV2_Atom_Event) + sizeof (LV2_Atom_Object_Body)
                                                              + 2 * (sizeof (LV2_Atom_Property_Body) + 8));

    // The bytes a state:StateChanged event takes: an object without properties.
    static constexpr uint32_t stateChangedEventSize = (uint32_t) (sizeof (LV2_Atom_Event) + sizeof (LV2_Atom_Object_Body));

    // Whether an event of this size fits whole into what is left of the
    // output. The forge refuses a write that does not fit, but carries on
    // with the rest of that event: its object frame is then the sequence's
    // header, which is counted twice, and the sequence claims bytes it does
    // not hold.
    static bool hasRoomFor (const LV2_Atom_Forge& forge, uint32_t eventSize) noexcept
    {
        return forge.size - forge.offset >= eventSize;
    }

    // Whether every property of an object event lies inside it; other atoms
    // pass. LV2's queries step from property to property by the sizes the
    // properties state, and one that runs past the object's end makes them
    // read beyond it.
    bool hasWholeProperties (const LV2_Atom_Event* event) const noexcept
    {
        if (event->body.type != mLV2_ATOM__Object && event->body.type != mLV2_ATOM__Blank)
            return true;

        const std::size_t size = event->body.size;
        if (size < sizeof (LV2_Atom_Object_Body))
            return false;

        const auto* body = reinterpret_cast<const uint8_t*> (&event->body + 1);

        for (auto offset = sizeof (LV2_Atom_Object_Body); offset < size;)
        {
            if (size - offset < sizeof (LV2_Atom_Property_Body))
                return false;

            const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*> (body + offset);

            if (property->value.size > size - offset - sizeof (LV2_Atom_Property_Body))
                return false;

            offset += lv2_atom_pad_size ((uint32_t) sizeof (LV2_Atom_Property_Body) + property->value.size);
        }

        return true;
    }

    // Whether the size that the framework's base64 form starts with
    // ("<size>.<characters>") is a number the characters can fill:
    // fromBase64Encoding allocates that size before it decodes, whatever it is.
    static bool base64SizeFits (const String& text)
    {
        const auto dot = text.indexOfChar ('.');

        if (dot <= 0 || dot > 10 || ! text.substring (0, dot).containsOnly ("0123456789"))
            return false;

        const auto decodable = (int64) (text.length() - dot - 1) * 6 / 8;
        return text.substring (0, dot).getLargeIntValue() <= decodable;
    }

    // A patch:Get asks for the value of the property it names, or of all.
    void answerPatchGet (const LV2_Atom_Event* event) noexcept
    {
        if (event->body.type != patchSetHelper.mLV2_ATOM__Object)
            return;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != mLV2_PATCH__Get)
            return;

        const LV2_Atom* subject  = nullptr;
        const LV2_Atom* property = nullptr;

        LV2_Atom_Object_Query query[] { { patchSetHelper.mLV2_PATCH__subject,  &subject },
                                        { patchSetHelper.mLV2_PATCH__property, &property },
                                        LV2_ATOM_OBJECT_QUERY_END };

        lv2_atom_object_query (object, query);

        if (! patchSetHelper.isPlugin (subject))
            return;

        if (property == nullptr)
            parameters.reportAllValues();
        else if (property->type == patchSetHelper.mLV2_ATOM__URID)
            parameters.reportValue (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    }

    void deactivate() {}
]=])

    _zabro_replace_once(text unmatched
[=[
            processor->setCurrentProgram (programIndex);
            return LV2_STATE_SUCCESS;
]=]
[=[
            processor->setCurrentProgram (programIndex);
            parameters.reportAllValues();
            return LV2_STATE_SUCCESS;
]=])

    _zabro_replace_once(text unmatched
[=[
        processor->setStateInformation (block.getData(), (int) block.getSize());

        return LV2_STATE_SUCCESS;
]=]
[=[
        processor->setStateInformation (block.getData(), (int) block.getSize());
        parameters.reportAllValues();

        return LV2_STATE_SUCCESS;
]=])

    _zabro_replace_once(text unmatched
[=[
            if (event->body.type == mLV2_MIDI__MidiEvent)
                midi.addEvent (event + 1, static_cast<int> (event->body.size), static_cast<int> (event->time.frames));
]=]
[=[
            if (event->body.type == mLV2_MIDI__MidiEvent && event->body.size > 0)
                midi.addEvent (event + 1, static_cast<int> (event->body.size), static_cast<int> (event->time.frames));
]=])

    _zabro_replace_once(text unmatched
[=[
    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();
    const LV2_URID_Map mapFeature;
]=]
[=[
    // Members go in reverse order: the lock is taken just before the
    // processor is destroyed, and released just after.
    std::optional<MessageManagerLock> lockWhileProcessorIsDestroyed;
    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();

    struct LockBeforeProcessorIsDestroyed
    {
        std::optional<MessageManagerLock>& lock;
        ~LockBeforeProcessorIsDestroyed() { lock.emplace(); }
    };

    LockBeforeProcessorIsDestroyed lockBeforeProcessorIsDestroyed { lockWhileProcessorIsDestroyed };
    const LV2_URID_Map mapFeature;
]=])

    # A time:beatsPerBar outside int's range (or NaN) gives no time signature
    # rather than an undefined conversion.
    _zabro_replace_once(text unmatched
[=[
        if (numerator.hasValue() && denominator.hasValue())
            info->setTimeSignature (TimeSignature { (int) *numerator, (int) *denominator });
]=]
[=[
        if (numerator.hasValue() && denominator.hasValue()
            && std::abs (*numerator) < (float) std::numeric_limits<int>::max())
            info->setTimeSignature (TimeSignature { (int) *numerator, (int) *denominator });
]=])

    # A parameter value that is not a number would pass through the
    # parameter's range unchanged and make the whole output NaN.
    _zabro_replace_once(text unmatched
[=[
    void setValueFromHost (LV2_URID urid, float value) noexcept
    {
]=]
[=[
    void setValueFromHost (LV2_URID urid, float value) noexcept
    {
        if (std::isnan (value))
            return;

]=])

    # A state whose base64 text declares more bytes than it holds is not
    # decoded: the framework allocates the declared size first.
    _zabro_replace_once(text unmatched
[=[
        MemoryBlock block;
        block.fromBase64Encoding (text);
]=]
[=[
        MemoryBlock block;

        if (base64SizeFits (text))
            block.fromBase64Encoding (text);
]=])

    # MIDI that does not fit whole into the output is left out.
    _zabro_replace_once(text unmatched
[=[
        for (const auto meta : midi)
        {
            const auto bytes = static_cast<uint32_t> (meta.numBytes);
]=]
[=[
        for (const auto meta : midi)
        {
            const auto bytes = static_cast<uint32_t> (meta.numBytes);

            if (! hasRoomFor (*forge, (uint32_t) sizeof (LV2_Atom_Event) + lv2_atom_pad_size (bytes)))
                break;

]=])

    _zabro_replace_once(text unmatched
[=[
    void invalidate() { info = nullopt; }
]=]
[=[
    // The position of the next block, when no new one arrives for it.
    void moveOnBy (uint32_t numSamples)
    {
        if (! info.hasValue() || ! info->getIsPlaying())
            return;

        const auto bpm = info->getBpm();
        const auto ppq = info->getPpqPosition();

        if (bpm.hasValue() && ppq.hasValue())
            info->setPpqPosition (*ppq + (double) numSamples * *bpm / (60.0 * sampleRate));

        const auto samples = info->getTimeInSamples();

        if (samples.hasValue() && *samples < std::numeric_limits<int64_t>::max() - (int64_t) numSamples)
        {
            info->setTimeInSamples (*samples + (int64_t) numSamples);
            info->setTimeInSeconds ((double) (*samples + (int64_t) numSamples) / sampleRate);
        }
    }
]=])

    _zabro_replace_once(text unmatched
[=[
        info->setBpm (parser.parseNumericAtom<float> (atomBeatsPerMinute));
]=]
[=[
        info->setBpm (parser.parseNumericAtom<double> (atomBeatsPerMinute));
]=])

    _zabro_replace_once(text unmatched
[=[
        midi.clear();
        playHead.invalidate();
]=]
[=[
        midi.clear();
]=])

    _zabro_replace_once(text unmatched
[=[
        ports.prepareToWrite();
        auto* forge = ports.forge.get();
]=]
[=[
        playHead.moveOnBy (numSteps);

        ports.prepareToWrite();
        auto* forge = ports.forge.get();
]=])

    _zabro_replace_once(text unmatched
[=[
    X (LV2_PATCH__Set)
    X (LV2_STATE__StateChanged)
]=]
[=[
    X (LV2_ATOM__Blank)
    X (LV2_ATOM__Object)
    X (LV2_PATCH__Get)
    X (LV2_PATCH__Set)
    X (LV2_STATE__StateChanged)
]=])

    if(NOT unmatched STREQUAL "")
        message(WARNING "${target}: JUCE's LV2 wrapper is used unchanged: ${original} differs from 7.0.5 "
                        "(${unmatched}). Check that LV2 hosts still get every parameter's value.")
        return()
    endif()

    _zabro_compile_copy_instead(${target} "${wrapperUnit}" "${copy}" "${text}")
    message(STATUS "${target}: JUCE 7.0.5's LV2 wrapper compiled with every parameter's value reported to the host")
endfunction()
