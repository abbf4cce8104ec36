# zabro_add_plugin_on_shared_code(<target> <shared code target> <juce_add_plugin arguments>...)
#
# A further plug-in made from the code of an existing one. juce_add_plugin
# gives <target> its own identity (names, codes, formats, bundles), but JUCE
# and our sources are not compiled again: <target>'s own shared-code library
# holds only what names the plug-in (the framework's identity-dependent
# utilities and the entry point added to it), and links the existing
# shared-code library for everything else. It is compiled with the same
# settings as that library, less the plug-in identity (JucePlugin_*), which is
# <target>'s own.
function(zabro_add_plugin_on_shared_code target sharedCode)
    juce_add_plugin(${target} ${ARGN})

    set(identity "^(JucePlugin_|JUCE_STANDALONE_APPLICATION=)")
    target_compile_definitions(${target} PRIVATE
        "$<FILTER:$<TARGET_PROPERTY:${sharedCode},INTERFACE_COMPILE_DEFINITIONS>,EXCLUDE,${identity}>")
    target_include_directories(${target} PRIVATE
        "$<TARGET_PROPERTY:${sharedCode},INCLUDE_DIRECTORIES>")
    target_link_libraries(${target}
        PRIVATE
            "$<LINK_ONLY:${sharedCode}>"
        PUBLIC
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
endfunction()
