# The hardening Debian builds its own packages with, for every target of the tree: stack
# protector, stack-clash and control-flow protection, _FORTIFY_SOURCE in optimised builds,
# read-only relocations bound at start. The MinGW build takes what it offers of the same: the
# stack protector (its runtime linked in, so no further DLL ships) and _FORTIFY_SOURCE, which
# takes effect where the C library's headers implement it; its PE flags (ASLR, DEP, high-entropy
# ASLR) are the linker's defaults and stay.
include(CheckCXXCompilerFlag)

set(KWP_HARDENING_FLAGS -fstack-protector-strong -Wformat -Werror=format-security)
if(NOT WIN32)
    # Windows probes every large stack frame anyway; CET markers mean nothing to PE files.
    list(APPEND KWP_HARDENING_FLAGS -fstack-clash-protection -fcf-protection)
endif()
foreach(flag ${KWP_HARDENING_FLAGS})
    string(MAKE_C_IDENTIFIER "KWP_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
        add_compile_options(${flag})
    endif()
endforeach()

# _FORTIFY_SOURCE needs the optimiser, and the sanitizers check the same calls better.
if(NOT KWP_SANITIZE AND NOT KWP_FUZZ)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endif()

if(WIN32)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libssp.a
                    OUTPUT_VARIABLE KWP_STATIC_SSP OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${KWP_STATIC_SSP}")
        message(FATAL_ERROR "The compiler has no static libssp.a for the stack protector")
    endif()
    link_libraries(${KWP_STATIC_SSP})
else()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    add_link_options(-Wl,-z,relro -Wl,-z,now)
    # Release builds carry debug information: packaging moves it into the -dbgsym package
    # and ships the programs stripped, so that a crash can still be read.
    add_compile_options($<$<CONFIG:Release>:-g>)
endif()
