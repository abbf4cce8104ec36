# zabro_link_shared_code(<target>)
#
# Lets a test, tool or benchmark use the plug-in's shared-code target without
# compiling JUCE a second time: it gets the same include directories and
# definitions as the plug-in's own sources and links the already-built library.
function(zabro_link_shared_code target)
    target_link_libraries(${target} PRIVATE Zabro)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Zabro,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Zabro,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE
        $<TARGET_PROPERTY:Zabro,COMPILE_OPTIONS>)
endfunction()
