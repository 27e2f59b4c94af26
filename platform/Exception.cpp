/*
 * Builds the Japanese message texts of the file errors. Each constructor finishes its whole text
 * before Exception takes it, and WithName puts a file name between two fixed parts.
 */
#include "Exception.h"

namespace {

std::string WithName(const char* before, const std::string& fileName, const char* after)
{
    return std::string(before) + fileName + after;
}

} // namespace

EFCreateError::EFCreateError(const std::string& fileName)
    : Exception(WithName("ファイル ", fileName, " を作成できません"))
{
}

EFOpenError::EFOpenError(const std::string& fileName)
    : Exception(WithName("ファイル ", fileName, " を開けません"))
{
}

EReadError::EReadError() : Exception("ストリームの読み込みエラー") {}

EWriteError::EWriteError() : Exception("ストリームへの書き込みエラー") {}

// The ".\n" closes the caller's sentence, so `failure` must come without a full stop of its own.
ENowhereWritten::ENowhereWritten(const std::string& failure)
    : Exception(failure +
                ".\nページはどこにも書き込めませんでした.\n空きを作ってからもう一度閉じると書き込みます")
{
}

EPagesLost::EPagesLost(const std::string& failure)
    : Exception(failure + ".\nページはどこにも書き込めませんでした. 最後に書き込めた後の変更は失われます")
{
}

ERescued::ERescued(const std::string& failure, const std::string& rescueName)
    : Exception(failure + ".\n" + WithName("ページを ", rescueName, " に保存しました"))
{
}
