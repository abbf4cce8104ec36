# Install rules. `cmake --install` (and the Debian package, which CPack makes
# from the same rules) lays everything out under a prefix the way Linux hosts
# and desktops look for it: plug-in bundles in lib/vst3 and lib/lv2 (without a
# multiarch part), programs in bin, the menu entry, icons and AppStream
# metadata in share.

include(GNUInstallDirs)

# The Debian package's name, also the name of its documentation folder.
set(ZABRO_PACKAGE_NAME osk-zabro)

# The ID the menu entry, the icons and the AppStream metadata share; the files
# in packaging/ are named after it.
set(ZABRO_APP_ID "com.oskaudio.Zabro")

# zabro_install_plugin_bundles(<plug-in target>)
#
# Installs the VST3 and LV2 bundles JUCE builds for <plug-in target> (its
# <target>_VST3 and <target>_LV2 wrappers) under the names they were built with.
function(zabro_install_plugin_bundles target)
    foreach(format IN ITEMS VST3 LV2)
        string(TOLOWER "${format}" folder)
        install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target}_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
                DESTINATION "lib/${folder}"
                USE_SOURCE_PERMISSIONS)
    endforeach()
endfunction()

# The app's desktop entry, its icon (scalable, and a PNG rendered from the SVG
# when librsvg's rsvg-convert is installed), the AppStream metadata, and the
# copyright file and changelog (compressed as Debian's policy asks).
function(zabro_install_desktop_files)
    set(source "${PROJECT_SOURCE_DIR}/packaging")
    set(docFolder "${CMAKE_INSTALL_DATADIR}/doc/${ZABRO_PACKAGE_NAME}")
    install(FILES "${source}/${ZABRO_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${source}/${ZABRO_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    install(FILES "${source}/${ZABRO_APP_ID}.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
    install(FILES "${source}/copyright" DESTINATION "${docFolder}")

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}/changelog")
    execute_process(COMMAND gzip -9 --no-name --stdout "${source}/changelog"
                    OUTPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz"
                    COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION "${docFolder}")

    find_program(ZABRO_RSVG_CONVERT rsvg-convert)
    if(NOT ZABRO_RSVG_CONVERT)
        message(STATUS "rsvg-convert not found: the PNG icon is not built (Debian package librsvg2-bin)")
        return()
    endif()

    set(size 256)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${ZABRO_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "icons/${size}x${size}"
        COMMAND "${ZABRO_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}" "${source}/${ZABRO_APP_ID}.svg"
        DEPENDS "${source}/${ZABRO_APP_ID}.svg"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        COMMENT "Rendering the ${size}x${size} icon")
    add_custom_target(zabro_icon_png ALL DEPENDS "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endfunction()

# zabro_strip_installed_binaries()
#
# `cmake --install --strip` (and CPack, which strips) strips only what
# install(TARGETS) installed. Called after every other install rule, this also
# strips the programs and plug-in libraries installed as files, keeping the
# symbols their hosts look up.
function(zabro_strip_installed_binaries)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
                if(file MATCHES \"/${CMAKE_INSTALL_BINDIR}/[^/]+$|[.]so$\")
                    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment \"\$ENV{DESTDIR}\${file}\"
                                    COMMAND_ERROR_IS_FATAL ANY)
                endif()
            endforeach()
        endif()")
endfunction()
