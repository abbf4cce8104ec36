# cmake -DTEMPLATE=<page.1.in> -DOUTPUT=<page.1> -DVERSION=<version> [-DTABLES=<roff>] -P ConfigureManPage.cmake
#
# Completes a manual page: @ZABRO_VERSION@ becomes the version and
# @ZABRO_RENDER_TABLES@ the roff in the file TABLES.
set(ZABRO_VERSION "${VERSION}")
set(ZABRO_RENDER_TABLES "")
if(DEFINED TABLES)
    file(READ "${TABLES}" ZABRO_RENDER_TABLES)
    string(REGEX REPLACE "\n$" "" ZABRO_RENDER_TABLES "${ZABRO_RENDER_TABLES}")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
