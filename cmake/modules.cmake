# One way to declare a library of the project: sources, what it links, the shared precompiled header.
#   kh_add_module(name SOURCES a.cpp b.cpp DEPS other_lib Qt6::Core)
function(kh_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kh_use_pch(${name})
endfunction()
