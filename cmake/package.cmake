# Manual pages and the documents a Debian package carries, and the package itself:
# `cpack -G DEB` in a build folder makes imgpicker_<version>_amd64.deb (scripts/package).
find_program(IMGPICKER_GZIP gzip)

# gzip -n leaves out the name and time, so the same page always packs to the same bytes.
function(imgpicker_gzip source target_path)
  add_custom_command(OUTPUT ${target_path}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target_path}
    COMMAND ${IMGPICKER_GZIP} -9nf ${target_path}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(_imgpicker_gz ${PROJECT_BINARY_DIR}/gz)
imgpicker_gzip(${PROJECT_SOURCE_DIR}/resources/man/imgpicker.1 ${_imgpicker_gz}/en/imgpicker.1)
imgpicker_gzip(${PROJECT_SOURCE_DIR}/resources/man/de/imgpicker.1 ${_imgpicker_gz}/de/imgpicker.1)
imgpicker_gzip(${PROJECT_SOURCE_DIR}/resources/debian/changelog ${_imgpicker_gz}/changelog)
add_custom_target(imgpicker_documents ALL DEPENDS
  ${_imgpicker_gz}/en/imgpicker.1.gz ${_imgpicker_gz}/de/imgpicker.1.gz ${_imgpicker_gz}/changelog.gz)

install(FILES ${_imgpicker_gz}/en/imgpicker.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_imgpicker_gz}/de/imgpicker.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${_imgpicker_gz}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME imgpicker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "imgpicker developers <imgpicker@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pick colours out of pictures into a colour scheme")
# The summary is the synopsis line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tintora Picker opens JPEG, BMP, PNG, GIF, WebP, TIFF and SVG
pictures and Windows metafiles. A preview follows the colour under
the pointer, and a click puts it into the next of 16 colour slots.
The scheme is saved as an INI palette file or handed to the
colour-scheme editor Korvalin Tintora, which may be a native
program, a launcher entry or a Windows program run by wine.
The user interface is German.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries; Qt's platform plugins are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# fonts-liberation2: the face in which every help line fits its box; qt6-translations-l10n:
# Qt's own dialogs and boxes in German. Both belong to the designed window, so they are
# needed even where recommended packages are left out.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6, fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-desktop-portal")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
