#pragma once
// Where an export writes while it runs: a hidden file beside the target (same folder, so
// the final rename never copies), put in the target's place only once it is complete.
// A failed or cancelled export removes it and leaves an earlier file of the target's
// name as it was; a half-written file never stands under the target's name.

#include <QString>

class ExportTarget {
public:
    explicit ExportTarget(const QString& targetPath);
    ~ExportTarget();   // discards an uncommitted work file
    ExportTarget(const ExportTarget&) = delete;
    ExportTarget& operator=(const ExportTarget&) = delete;

    const QString& TargetPath() const { return target_; }
    // The file the writer creates: "<folder>/.<name>.part".
    const QString& WorkPath() const { return work_; }
    // Moves the work file over the target. False with the reason when it cannot.
    bool Commit(QString* error);
    void Discard();

private:
    QString target_;
    QString work_;
    bool done_ = false;
};
