#include "platform/base/save_reason.h"

#include "platform/base/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

QString nodeName(mode_t type) {
    switch (type) {
    case S_IFIFO:
        return QStringLiteral("FIFO（名前付きパイプ）");
    case S_IFSOCK:
        return QStringLiteral("ソケット");
    case S_IFCHR:
        return QStringLiteral("キャラクターデバイス");
    case S_IFBLK:
        return QStringLiteral("ブロックデバイス");
    default:
        return QStringLiteral("特殊なファイル");
    }
}

// Nothing of the system's words: the system has no error for it.
QString notAFileReason(const NotAFile& node) {
    return (node.link
                ? QStringLiteral("保存先は%1へのシンボリックリンクで、ファイルではありません。")
                : QStringLiteral("保存先は%1で、ファイルではありません。"))
               .arg(nodeName(node.type)) +
           QStringLiteral("置き換えられるのはファイルだけなので、そのままにしました。"
                          "別の名前にしてください。");
}

// %1 is the folder, %2 the system's words.
QString explanation(int error) {
    switch (error) {
    case ENAMETOOLONG:
        return QStringLiteral("ファイルの名前が長すぎます（%2）。保存先のファイルシステムが"
                              "受け付ける長さを超えています。短い名前にしてください。");
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りないため書き込めませんでした（%2）。"
                              "不要なファイルを消すか、別の場所に保存してください。");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限（クォータ）に達しました（%2）。"
                              "不要なファイルを消すか、別の場所に保存してください。");
    case EFBIG:
        return QStringLiteral("ファイルの大きさの上限を超えました（%2）。この利用者か保存先の"
                              "ファイルシステムに許された大きさを超えています。別の場所に保存"
                              "するか、上限を管理者に確かめてください。");
    case EACCES:
    case EPERM:
        return QStringLiteral("フォルダー「%1」に書き込む権限がありません（%2）。別の場所に"
                              "保存するか、フォルダーとファイルの権限を確かめてください。");
    case EROFS:
        return QStringLiteral("フォルダー「%1」は読み取り専用のディスクにあり、変更できません"
                              "（%2）。書き込めるディスクに保存してください。");
    case ENOENT:
        return QStringLiteral("保存先のフォルダー「%1」がありません（%2）。"
                              "あるフォルダーを選んでください。");
    case ENOTDIR:
        return QStringLiteral("「%1」はフォルダーではありません（%2）。"
                              "フォルダーを選び直してください。");
    case EISDIR:
        return QStringLiteral("同じ名前のフォルダーがあります（%2）。別の名前にしてください。");
    case ELOOP:
        return QStringLiteral("保存先のパスのシンボリックリンクが多すぎるか、循環しています"
                              "（%2）。別の場所に保存してください。");
    case EILSEQ:
    case EINVAL:
        return QStringLiteral("保存先のファイルシステムでは使えない文字が名前にあります（%2）。"
                              "別の名前にしてください。");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("ファイルが使用中です（%2）。使っているプログラムを閉じてから"
                              "保存し直してください。");
    case EIO:
        return QStringLiteral("ディスクの読み書きでエラーが起きました（%2）。ディスクの状態を"
                              "確かめてください。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます（%2）。ほかのプログラムを閉じて"
                              "から保存し直してください。");
    case ENOMEM:
        return QStringLiteral("メモリーが足りません（%2）。ほかのプログラムを閉じてから"
                              "保存し直してください。");
    default:
        return QStringLiteral("書き込みが途中で失敗しました（%2）。");
    }
}

} // namespace

QString saveFailureReason(int error, const QString& folder) {
    if (const std::optional<NotAFile> node = notAFile(error)) {
        return notAFileReason(*node);
    }
    // Not arg(): an explanation without %1 would take the folder for its %2.
    QString text = explanation(error);
    text.replace(QLatin1String("%2"), QString::fromLocal8Bit(std::strerror(error)));
    return text.replace(QLatin1String("%1"), folder);
}

} // namespace platform
