# cmake -DBUILD_DIR=... -DPREFIX=... [-DVALIDATE=desktop-file-validate] -P InstallCheck.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()

set(expected
  bin/pagememo
  share/applications/pagememo.desktop
  share/man/man1/pagememo.1
  share/icons/hicolor/32x32/apps/pagememo.png
  share/icons/hicolor/64x64/apps/pagememo.png
  share/icons/hicolor/128x128/apps/pagememo.png
  share/icons/hicolor/256x256/apps/pagememo.png)
foreach(path IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()
execute_process(COMMAND test -x ${PREFIX}/bin/pagememo RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bin/pagememo is not executable")
endif()

file(READ ${PREFIX}/share/applications/pagememo.desktop entry)
foreach(line "Exec=pagememo %F" "Categories=Utility;TextEditor;" "Icon=pagememo" "\nName[ja]="
    "\nGenericName[ja]=" "\nComment[ja]=" "\nKeywords[ja]=")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "desktop entry lacks: ${line}")
  endif()
endforeach()
# A Japanese menu lists the program by Name[ja]: the window's title ("template") says nothing
# of what the program is.
string(FIND "${entry}" "Name[ja]=テンプレート\n" at)
if(NOT at LESS 0)
  message(FATAL_ERROR "desktop entry's Japanese name is the window's title")
endif()
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/pagememo.desktop
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
