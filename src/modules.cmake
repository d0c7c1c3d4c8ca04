# The four modules: shared libraries named as the host loads them, each exporting only ext_main and
# carrying its own hidden copy of the glue and the container library.
set(RIXA_MODULES
  tovel tovelext.cpp
  rixa.javascript rixajavascript.cpp
  rixa.track rixa.track.cpp
  rixa.concat rixa.concat.cpp)
add_custom_target(rixa_modules)
while(RIXA_MODULES)
  list(POP_FRONT RIXA_MODULES _name _source)
  string(REPLACE "." "_" _target "module_${_name}")
  add_library(${_target} MODULE ${_source})
  target_link_libraries(${_target} PRIVATE host)
  rixa_link_if_present(${_target} PRIVATE rixaglue rixacontainer)
  # Statically linked libraries stay private to the module: no symbol of theirs is exported.
  target_link_options(${_target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  set_target_properties(${_target} PROPERTIES OUTPUT_NAME ${_name} PREFIX "" SUFFIX ".so"
                                              LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_dependencies(rixa_modules ${_target})
endwhile()
# The editor module alone carries the editor framework and JUCE.
target_link_libraries(module_tovel PRIVATE rixagui)
