# Fails when a source file under src/ includes a header of a higher layer, or of another folder
# of its own layer. Run as: cmake -DSRC=<src folder> -P LayerOrder.cmake
#
# Every source folder is on the include path (the QML type registration needs that), so the
# compiler cannot keep the order; this check does. Headers are matched by file name, which is
# how the sources include them.

# Layer of each top-level folder of src/, lowest first.
set(LAYER_foundation 0)
set(LAYER_api 1)
set(LAYER_theme 1)
set(LAYER_platform 1)
set(LAYER_account 2)
set(LAYER_proxy 2)
set(LAYER_core 2)
set(LAYER_ui 3)
set(LAYER_app 4)

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src folder> -P LayerOrder.cmake")
endif()

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)

# Which folder declares each header.
foreach(file ${sources})
  if(file MATCHES "\\.h$")
    get_filename_component(name ${file} NAME)
    string(REGEX MATCH "^[^/]+" folder ${file})
    if(DEFINED HOME_${name})
      message(FATAL_ERROR "two headers named ${name}: ${HOME_${name}} and ${folder}; includes by name would be ambiguous")
    endif()
    set(HOME_${name} ${folder})
  endif()
endforeach()

set(faults "")
foreach(file ${sources})
  string(REGEX MATCH "^[^/]+" folder ${file})
  if(NOT DEFINED LAYER_${folder})
    list(APPEND faults "${file}: folder '${folder}' has no layer; add it to LayerOrder.cmake and the README")
    continue()
  endif()
  file(STRINGS ${SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    get_filename_component(name ${included} NAME)
    if(NOT DEFINED HOME_${name})
      continue() # generated or outside src/
    endif()
    set(target ${HOME_${name}})
    if(target STREQUAL folder)
      continue()
    endif()
    if(LAYER_${target} LESS LAYER_${folder})
      continue()
    endif()
    if(LAYER_${target} EQUAL LAYER_${folder})
      list(APPEND faults "${file} includes ${name} of ${target}/, a folder of the same layer")
    else()
      list(APPEND faults "${file} includes ${name} of ${target}/, a higher layer")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the layer order "
    "foundation -> {api, theme, platform} -> {account, proxy, core} -> ui -> app:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "layer order holds in ${count} files")
