// Stand-in translation unit so that a folder without sources still forms a library.
