#include "WholeFile.h"

#include <QSaveFile>

namespace Platform {

bool writeWholeFile(QSaveFile &file, QByteArrayView bytes, QString *reason)
{
    const auto fail = [&] {
        if (reason)
            *reason = file.errorString();
        // Dropping the copy written so far; the old file is not touched.
        file.cancelWriting();
        file.commit();
        return false;
    };
    // Unbuffered, so a short write shows in write()'s own result rather than in a flush
    // that commit() would not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return fail();
        done += n;
    }
    if (!file.flush())
        return fail();
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool writeWholeFile(const QString &path, QByteArrayView bytes, QString *reason)
{
    QSaveFile file(path);
    return writeWholeFile(file, bytes, reason);
}

} // namespace Platform
