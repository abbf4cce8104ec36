# Helpers for compiling corrected copies of the framework's sources: read the
# original, replace the faulty passages, compile the copy in its place.

include("${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake")

# _zabro_read_framework_source(<file> <textVar>)
#
# Reads one of the framework's sources into <textVar>, with plain line ends
# (Debian's files have CRLF ones), and configures again when it changes.
function(_zabro_read_framework_source file textVar)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file(READ "${file}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    set(${textVar} "${text}" PARENT_SCOPE)
endfunction()

# _zabro_replace_once(<textVar> <unmatchedVar> <anchor> <replacement>)
#
# Replaces the one occurrence of <anchor> in the variable <textVar>; when the
# anchor is missing or not unique, appends its first line to <unmatchedVar>.
function(_zabro_replace_once textVar unmatchedVar anchor replacement)
    string(FIND "${${textVar}}" "${anchor}" first)
    string(FIND "${${textVar}}" "${anchor}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        string(REGEX MATCH "[^\n]+" firstLine "${anchor}")
        string(STRIP "${firstLine}" firstLine)
        set(${unmatchedVar} "${${unmatchedVar}}[${firstLine}]" PARENT_SCOPE)
        return()
    endif()

    string(REPLACE "${anchor}" "${replacement}" replaced "${${textVar}}")
    set(${textVar} "${replaced}" PARENT_SCOPE)
endfunction()

# _zabro_compile_copy_instead(<target> <unit> <copy> <text>)
#
# Writes <text> into <copy> and compiles it into <target> instead of the
# framework's <unit>, which is switched off (HEADER_FILE_ONLY) in the
# directory that defines <target>: that property covers the directory as a
# whole, so every target there that compiles <unit> needs the copy too.
function(_zabro_compile_copy_instead target unit copy text)
    zabro_write_if_changed("${copy}" "${text}")
    set_source_files_properties("${unit}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE "${copy}")
endfunction()

# _zabro_compile_gui_basics_unit_copy(<target> <overrideDir>)
#
# Compiles into <target> a copy of juce_gui_basics' unit, placed in
# <overrideDir> beside the corrected copies of the files it includes, so that
# its includes find the corrections there and every other file in the
# module's folder.
function(_zabro_compile_gui_basics_unit_copy target overrideDir)
    set(moduleDir "${JUCE_MODULES_DIR}/juce_gui_basics")
    set(unit "${moduleDir}/juce_gui_basics.cpp")
    _zabro_read_framework_source("${unit}" unitText)
    _zabro_compile_copy_instead(${target} "${unit}" "${overrideDir}/juce_gui_basics.cpp" "${unitText}")
    # A module unit sets up its own macros before the framework's headers: no
    # precompiled header is put in front of it.
    set_source_files_properties("${overrideDir}/juce_gui_basics.cpp" TARGET_DIRECTORY ${target}
        PROPERTIES INCLUDE_DIRECTORIES "${moduleDir}" SKIP_PRECOMPILE_HEADERS ON)
endfunction()
