# Corrected copies of the framework's sources. Each diff in cmake/juce-fixes
# corrects one of the framework's files; at configure time GNU patch applies
# it to a copy of that file, and the copy is compiled in the file's place. A
# diff that does not apply stops the configure run, unless
# ZABRO_ALLOW_UNPATCHED_JUCE lets the build use the framework's own file.

include("${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake")

option(ZABRO_ALLOW_UNPATCHED_JUCE
    "Build with the framework's own file, and a warning, where a diff in cmake/juce-fixes does not apply" OFF)
find_program(ZABRO_PATCH_PROGRAM patch REQUIRED)

set(ZABRO_JUCE_FIXES_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-fixes")
set(ZABRO_JUCE_OVERRIDES_DIR "${CMAKE_BINARY_DIR}/juce-overrides")

# _zabro_write_framework_copy(<file> <copy>)
#
# Writes <file> into <copy> with plain line ends (Debian's files have CRLF
# ones).
function(_zabro_write_framework_copy file copy)
    file(READ "${file}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    zabro_write_if_changed("${copy}" "${text}")
endfunction()

# _zabro_patched_copy(<patch> <copyVar>)
#
# Applies cmake/juce-fixes/<patch>.patch to the framework file it names and
# sets <copyVar> to the corrected copy in the build tree's juce-overrides
# folder, which mirrors the framework's modules folder. When the diff does
# not apply, the configure run stops, or with ZABRO_ALLOW_UNPATCHED_JUCE
# <copyVar> is empty and a warning says so. Each diff is applied once in a
# configure run, and the configure runs again when the diff or the file
# changes.
function(_zabro_patched_copy patch copyVar)
    get_property(applied GLOBAL PROPERTY ZABRO_JUCE_FIX_${patch} SET)
    if(applied)
        get_property(copy GLOBAL PROPERTY ZABRO_JUCE_FIX_${patch})
        set(${copyVar} "${copy}" PARENT_SCOPE)
        return()
    endif()

    set(diff "${ZABRO_JUCE_FIXES_DIR}/${patch}.patch")
    file(STRINGS "${diff}" newFileLines REGEX "^\\+\\+\\+ ")
    list(LENGTH newFileLines newFiles)
    if(NOT newFiles EQUAL 1 OR NOT newFileLines MATCHES "^\\+\\+\\+ b/([^\t]+)")
        message(FATAL_ERROR "${diff} must correct one file, named as b/<path in the modules folder>")
    endif()
    set(file "${CMAKE_MATCH_1}")
    set(original "${JUCE_MODULES_DIR}/${file}")
    set(copy "${ZABRO_JUCE_OVERRIDES_DIR}/${file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" "${diff}")

    # patch writes its result, with the framework's line ends, beside the
    # copy. It reads no file through a symbolic link: it is given the file's
    # own path.
    get_filename_component(copyDir "${copy}" DIRECTORY)
    file(MAKE_DIRECTORY "${copyDir}")
    file(REAL_PATH "${original}" originalFile)
    set(patchCommand "${ZABRO_PATCH_PROGRAM}" --batch --fuzz=0 --reject-file=-
        "--input=${diff}" "--output=${copy}.patched" "${originalFile}")
    execute_process(COMMAND ${patchCommand} --dry-run
        RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(failed)
        file(REMOVE "${copy}")
        # Indented, patch's report keeps its own lines in CMake's message.
        string(STRIP "${report}" report)
        string(REPLACE "\n" "\n  " report "  ${report}")
        set(problem "cmake/juce-fixes/${patch}.patch does not apply to JUCE's ${file} (${original}):\n${report}\n")
        if(NOT ZABRO_ALLOW_UNPATCHED_JUCE)
            message(FATAL_ERROR "${problem}Check whether this JUCE still has the fault the diff mends and update "
                                "the diff, or configure with -DZABRO_ALLOW_UNPATCHED_JUCE=ON to build with the "
                                "framework's own file.")
        endif()
        message(WARNING "${problem}The framework's own ${file} is used unchanged.")
        set(copy "")
    else()
        execute_process(COMMAND ${patchCommand} --quiet COMMAND_ERROR_IS_FATAL ANY)
        _zabro_write_framework_copy("${copy}.patched" "${copy}")
        message(STATUS "JUCE's ${file} corrected by cmake/juce-fixes/${patch}.patch")
    endif()

    set_property(GLOBAL PROPERTY ZABRO_JUCE_FIX_${patch} "${copy}")
    set(${copyVar} "${copy}" PARENT_SCOPE)
endfunction()

# zabro_fix_framework_file(<target> <patch> HEADER | INSTEAD_OF <unit> | IN_MODULE_UNIT)
#
# Compiles <target> with the framework file that cmake/juce-fixes/<patch>.patch
# corrects, as corrected:
#   HEADER          the juce-overrides folder comes first in <target>'s
#                   include path;
#   INSTEAD_OF      the copy is compiled instead of <unit> (a path in the
#                   modules folder), the framework's unit that includes the
#                   file;
#   IN_MODULE_UNIT  a copy of the module's unit, beside the corrected copy,
#                   is compiled instead of the module's unit, so that its
#                   include of the file finds the correction and every other
#                   include the module's folder.
# A framework unit is switched off (HEADER_FILE_ONLY) in the directory that
# defines <target>: that property covers the directory as a whole, so every
# target there that compiles the unit needs the copy too.
function(zabro_fix_framework_file target patch)
    cmake_parse_arguments(PARSE_ARGV 2 fix "HEADER;IN_MODULE_UNIT" "INSTEAD_OF" "")
    _zabro_patched_copy(${patch} copy)
    if(copy STREQUAL "")
        return()
    endif()

    if(fix_HEADER)
        target_include_directories(${target} BEFORE PRIVATE "${ZABRO_JUCE_OVERRIDES_DIR}")
    elseif(fix_INSTEAD_OF)
        set_source_files_properties("${JUCE_MODULES_DIR}/${fix_INSTEAD_OF}" TARGET_DIRECTORY ${target}
            PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE "${copy}")
    elseif(fix_IN_MODULE_UNIT)
        file(RELATIVE_PATH file "${ZABRO_JUCE_OVERRIDES_DIR}" "${copy}")
        string(REGEX MATCH "^[^/]+" module "${file}")
        set(unit "${JUCE_MODULES_DIR}/${module}/${module}.cpp")
        set(unitCopy "${ZABRO_JUCE_OVERRIDES_DIR}/${module}/${module}.cpp")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${unit}")
        _zabro_write_framework_copy("${unit}" "${unitCopy}")

        set_source_files_properties("${unit}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE "${unitCopy}")
        # A module unit sets up its own macros before the framework's headers:
        # no precompiled header is put in front of it.
        set_source_files_properties("${unitCopy}" TARGET_DIRECTORY ${target}
            PROPERTIES INCLUDE_DIRECTORIES "${JUCE_MODULES_DIR}/${module}" SKIP_PRECOMPILE_HEADERS ON)
    else()
        message(FATAL_ERROR "zabro_fix_framework_file(${target} ${patch}): HEADER, INSTEAD_OF <unit> or IN_MODULE_UNIT")
    endif()
endfunction()
