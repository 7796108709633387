# The libFuzzer target for the save-file reader (make fuzz). Clang only, never part of make test.
if(SPROUT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SPROUT_FUZZ needs clang (CXX=clang++)")
    endif()
    # Its own copy of the few sources it needs, so the fuzz build compiles nothing else.
    file(GLOB nrbf_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/data/nrbf/*.cpp)
    add_executable(nrbf_fuzz ${CMAKE_CURRENT_LIST_DIR}/SaveReaderFuzz.cpp ${nrbf_sources}
                   ${CMAKE_SOURCE_DIR}/src/data/SaveFileFormat.cpp
                   ${CMAKE_SOURCE_DIR}/src/data/UserData.cpp
                   ${CMAKE_SOURCE_DIR}/src/data/SongData.cpp)
    target_include_directories(nrbf_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(nrbf_fuzz PRIVATE -fsanitize=fuzzer,address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(nrbf_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
