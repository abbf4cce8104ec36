# The manual pages, section 1, of osk-zabro and zabro-render. They are
# written in roff in docs/man; the build completes them with the version and,
# for zabro-render, the PRESETS and PARAMETERS sections that
# zabro-render-man-tables writes from the tables --help prints, and
# compresses them as Debian's policy asks. They are installed into
# share/man/man1.

# zabro_add_man_pages()
#
# Makes build/<preset>/man/<program>.1 and <program>.1.gz (target
# zabro_man_pages, built by default) and installs the compressed pages.
function(zabro_add_man_pages)
    set(source "${PROJECT_SOURCE_DIR}/docs/man")
    set(folder "${CMAKE_BINARY_DIR}/man")
    set(tables "${folder}/zabro-render-tables.roff")
    set(script "${PROJECT_SOURCE_DIR}/cmake/ConfigureManPage.cmake")

    add_custom_command(OUTPUT "${tables}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
        COMMAND zabro-render-man-tables "${tables}"
        DEPENDS zabro-render-man-tables
        COMMENT "Writing the presets and parameters of zabro-render's manual page")

    set(pages "")
    foreach(program IN ITEMS osk-zabro zabro-render)
        set(page "${folder}/${program}.1")
        set(tableArguments "")
        set(tableDependencies "")
        if(program STREQUAL "zabro-render")
            set(tableArguments "-DTABLES=${tables}")
            set(tableDependencies "${tables}")
        endif()

        add_custom_command(OUTPUT "${page}" "${page}.gz"
            COMMAND "${CMAKE_COMMAND}" "-DTEMPLATE=${source}/${program}.1.in" "-DOUTPUT=${page}"
                    "-DVERSION=${PROJECT_VERSION}" ${tableArguments} -P "${script}"
            COMMAND gzip -9 --no-name --force --keep "${page}"
            DEPENDS "${source}/${program}.1.in" "${script}" ${tableDependencies}
            COMMENT "Writing the manual page ${program}(1)"
            VERBATIM)
        list(APPEND pages "${page}.gz")
    endforeach()

    add_custom_target(zabro_man_pages ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endfunction()
