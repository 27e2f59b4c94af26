# The fuzz targets' seed corpora replayed through the same checks, in the ordinary build.
set(pm_fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
add_executable(CorpusReplay ${pm_fuzz_dir}/CorpusReplay.cpp ${pm_fuzz_dir}/PageFileCheck.cpp
  ${pm_fuzz_dir}/IniFileCheck.cpp)
target_link_libraries(CorpusReplay PRIVATE pm_pages pm_platform_core pm_warnings)
foreach(corpus IN ITEMS pagefile inifile)
  add_test(NAME CorpusReplay.${corpus} COMMAND CorpusReplay ${corpus} ${pm_fuzz_dir}/corpus/${corpus})
endforeach()
