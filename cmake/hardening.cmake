# The hardening of a Debian build (dpkg-buildflags with hardening=+all):
# fortified libc calls, the stack protector, full RELRO (relro and now) and a
# position-independent executable, each where the compiler and the linker
# have it. The sanitizer and fuzz builds go without: they are test builds,
# and fortified calls would hide buffer errors from their instrumentation.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

if(LARDER_SANITIZE OR LARDER_FUZZ)
  return()
endif()

check_pie_supported(LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

check_cxx_compiler_flag(-fstack-protector-strong LARDER_HAS_STACK_PROTECTOR)
if(LARDER_HAS_STACK_PROTECTOR)
  add_compile_options(-fstack-protector-strong)
endif()

# Fortified calls need optimisation, which a Debug build has not.
check_cxx_compiler_flag(-D_FORTIFY_SOURCE=2 LARDER_HAS_FORTIFY)
if(LARDER_HAS_FORTIFY)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()

check_linker_flag(CXX LINKER:-z,relro,-z,now LARDER_HAS_FULL_RELRO)
if(LARDER_HAS_FULL_RELRO)
  add_link_options(LINKER:-z,relro,-z,now)
endif()
