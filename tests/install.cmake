# Installs the build into a temporary prefix and checks that every file lands where a desktop
# expects it, and that the desktop entry is valid.
find_program(PM_DESKTOP_FILE_VALIDATE desktop-file-validate)
add_test(NAME Install.FilesWhereTheDesktopLooks
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-root
    -DVALIDATE=${PM_DESKTOP_FILE_VALIDATE} -P ${CMAKE_CURRENT_SOURCE_DIR}/InstallCheck.cmake)
