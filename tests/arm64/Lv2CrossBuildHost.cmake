# zabro_add_lv2_cross_build_host(<target> <LV2 bundle> <multi LV2 bundle>)
#
# The LV2 comparison's host (Lv2CrossBuildTests.cpp on tests/lv2's LilvHost),
# on lilv and GoogleTest alone: the 64-bit ARM build makes one for itself,
# and tests/arm64/native one for the build machine.
function(zabro_add_lv2_cross_build_host target bundle multiBundle)
    set(lv2Tests "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../lv2")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZabroCrossBuildLilv REQUIRED IMPORTED_TARGET lilv-0)

    add_executable(${target} "${lv2Tests}/LilvHost.cpp" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Lv2CrossBuildTests.cpp")
    target_include_directories(${target} PRIVATE "${lv2Tests}")
    target_compile_definitions(${target} PRIVATE
        ZABRO_LV2_URI="urn:osk-audio:zabro" ZABRO_LV2_BUNDLE="${bundle}"
        ZABRO_MULTI_LV2_URI="urn:osk-audio:zabro-multi" ZABRO_MULTI_LV2_BUNDLE="${multiBundle}")
    target_link_libraries(${target} PRIVATE PkgConfig::ZabroCrossBuildLilv GTest::gtest ${CMAKE_DL_LIBS})
    if(TARGET juce::juce_recommended_warning_flags)
        target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    endif()
endfunction()
