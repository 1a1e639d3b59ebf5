# Run by `cmake --install`: installs the desktop entry with the installed
# program's absolute path in Exec and TryExec, since the prefix is known only
# now and a session's PATH often lacks ~/.local/bin. Set before it runs:
# QV_DESKTOP_TEMPLATE, QV_DESKTOP_STAGED, QV_BINDIR, QV_DATADIR.
set(program "${CMAKE_INSTALL_PREFIX}/${QV_BINDIR}/Quillaro")

# Exec's argument: quoted when it holds a reserved character, with '"', '`',
# '$' and '\' escaped inside the quotes, and '%' doubled.
set(argument "${program}")
string(REPLACE "%" "%%" argument "${argument}")
if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "\"" "\\\"" argument "${argument}")
  string(REPLACE "`" "\\`" argument "${argument}")
  string(REPLACE "$" "\\$" argument "${argument}")
  set(argument "\"${argument}\"")
endif()
# Then both are strings of the entry, whose own escape doubles a backslash.
string(REPLACE "\\" "\\\\" exec "${argument}")
string(REPLACE "\\" "\\\\" tryexec "${program}")

file(READ "${QV_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@EXEC@" "${exec}" entry "${entry}")
string(REPLACE "@TRYEXEC@" "${tryexec}" entry "${entry}")
file(WRITE "${QV_DESKTOP_STAGED}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QV_DATADIR}/applications" TYPE FILE FILES "${QV_DESKTOP_STAGED}")
