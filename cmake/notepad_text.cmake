# Writes a UTF-8 text file as Notepad on every Windows from 7 on shows it
# right: a byte order mark first (without one, Notepad before Windows 10
# 1903 guesses the ANSI code page, and Japanese turns to mojibake) and
# CR LF line ends (Notepad before Windows 10 1809 shows a text with bare LF
# as one long line).
#
#   cmake -DINPUT=README.txt -DOUTPUT=build/notepad/README.txt -P notepad_text.cmake
#
# A byte order mark or CR LF already in INPUT is not doubled.
string(ASCII 239 187 191 bom)
file(READ "${INPUT}" content)
string(REGEX REPLACE "^${bom}" "" content "${content}")
string(REPLACE "\r\n" "\n" content "${content}")
string(REPLACE "\n" "\r\n" content "${content}")
file(WRITE "${OUTPUT}" "${bom}${content}")
