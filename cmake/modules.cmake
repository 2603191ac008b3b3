# One way to declare a library of the project: sources, what it links, the shared precompiled header.
#   kh_add_module(name [KINDS] [NO_UNITY] SOURCES a.cpp b.cpp DEPS other_lib Qt6::Core [PRIVATE_DEPS lib])
#
# NO_UNITY: the sources define the same names at file scope, so they cannot share one unity
# batch (KH_UNITY_BUILD); they are compiled one by one.
#
# KINDS: the library holds chart-object or tool kinds that register themselves with a static
# registrar (chart/model/kinds.h). Nothing refers to such an object file, so a plain static link
# would leave it out; `name` is then an interface target that links the archive whole
# (`name`_kinds holds the objects).
function(kh_add_module name)
  cmake_parse_arguments(ARG "KINDS;NO_UNITY" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(lib ${name})
  if(ARG_KINDS)
    set(lib ${name}_kinds)
  endif()
  add_library(${lib} STATIC ${ARG_SOURCES})
  target_link_libraries(${lib} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${lib} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  kh_use_pch(${lib})
  if(ARG_NO_UNITY)
    set_target_properties(${lib} PROPERTIES UNITY_BUILD OFF)
  endif()
  if(ARG_KINDS)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endif()
endfunction()

# Libraries whose locks carry clang's thread-safety attributes (platform/threadsafety.h): a clang
# build (the asan preset) checks them as it compiles them, the findings errors; the lock order
# declared with KH_ACQUIRED_BEFORE/AFTER is checked too (the "beta" part of the analysis).
function(kh_check_locks)
  if(KH_CLANG)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -Wthread-safety -Wthread-safety-beta
        -Werror=thread-safety -Werror=thread-safety-beta)
    endforeach()
  endif()
endfunction()
