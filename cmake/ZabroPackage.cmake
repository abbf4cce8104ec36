# The Debian package, made by CPack from the install rules:
#   cpack --config build/release/CPackConfig.cmake   (scripts/package.sh)
# writes build/package/osk-zabro_<version>_<arch>.deb.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${ZABRO_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "OSK Audio")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "OSK Audio <packages@oskaudio.com>")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_SOURCE_DIR}/build/package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analog-style drum machine instrument (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION
    "OSK ZABRO is an analog-style drum machine whose seven voices (kick, snare,\n"
    "clap, closed hat, open hat, tom and rim) are synthesised from oscillators,\n"
    "noise, filters and envelopes. It comes as a VST3 and an LV2 instrument\n"
    "plug-in, as a standalone app playing through ALSA or JACK (osk-zabro) and\n"
    "as a tool that renders MIDI files into WAV files (zabro-render).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)

# Dependencies come from the libraries the binaries link (dpkg-shlibdeps).
# JUCE opens the X11 libraries with dlopen when a window is shown, where
# dpkg-shlibdeps cannot see them, so those are named here; JACK is opened the
# same way, but the app also plays through ALSA without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")

# Directories 0755 and control files with the permissions dpkg expects.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
