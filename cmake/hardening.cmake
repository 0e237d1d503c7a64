# Hardening of every program and library of the project, as Debian builds its packages: the
# stack protector on functions with arrays or addresses of locals. It is given to the link as well,
# where mingw-w64's driver adds the library that holds the protector's check (libssp).
add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)
