#pragma once
// Which stored file a remote client may name: a plain file name in the program folder,
// never a path, so that a script can open the configurations and schemes the operator
// saved there and nothing else on the machine.

#include <QString>
#include <optional>

enum class StoredFileProblem {
    None,
    NameError,   // a folder part, a leading dot, another type, or a link leading out of the folder
    Missing,     // a plain name, but no such file
};

// The path of `name` in `folder` with the file type `suffix` ("Par", "Gng"; added when the
// name has none): nothing when the name holds a folder part, starts with a dot, has
// another type, the file does not exist, or it is a symbolic link to a file outside the
// folder. `problem` (when given) tells which.
std::optional<QString> StoredFileInFolder(const QString& folder, const QString& name, const QString& suffix,
                                          StoredFileProblem* problem = nullptr);
