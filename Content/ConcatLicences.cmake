# cmake -DOUT=file -DIN=a;b;c -P ConcatLicences.cmake: writes the licence files one after another.
set(text "Licences of the fonts in this folder (DejaVuSans*.ttf, Comfortaa-*.ttf, OldStandard-*.ttf).\n")
foreach(f ${IN})
  file(READ ${f} part)
  get_filename_component(dir ${f} DIRECTORY)
  get_filename_component(pkg ${dir} NAME)
  string(APPEND text "\n==== ${pkg}\n\n${part}")
endforeach()
file(WRITE ${OUT} "${text}")
