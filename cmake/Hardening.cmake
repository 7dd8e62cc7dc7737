# Debian's hardening flags (dpkg-buildflags with hardening=+all): stack
# protector, fortified libc calls where the compiler optimises, read-only
# relocations bound at start-up; Debian's compiler makes position-independent
# executables by itself. The sanitizer builds go without them: the sanitizers
# replace the same libc calls.
option(KELSIT_HARDENING "Build with Debian's hardening flags (not with KELSIT_SANITIZE)" ON)
if(KELSIT_HARDENING AND NOT KELSIT_SANITIZE)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
