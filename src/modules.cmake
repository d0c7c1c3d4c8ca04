# The four modules: shared libraries named as the host loads them, each exporting only ext_main and
# carrying its own hidden copy of the glue and the container library.
# The editor module's units, also linked whole into its tests.
add_library(rixatovel OBJECT tovel/tovelext.cpp tovel/tovelbridge.cpp tovel/tovelpaint.cpp tovel/tovelviews.cpp
                              tovel/tovelproperties.cpp tovel/tovelattributes.cpp tovel/tovelviewmessages.cpp
                              tovel/tovelbars.cpp)
target_link_libraries(rixatovel PUBLIC rixaglue rixagui host)
target_precompile_headers(rixatovel PRIVATE <juce_gui_basics/juce_gui_basics.h>)
set(RIXA_MODULES
  tovel $<TARGET_OBJECTS:rixatovel>
  rixa.javascript javascript/rixajavascript.cpp
  rixa.track track/rixa.track.cpp
  rixa.concat concat/rixa.concat.cpp)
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
