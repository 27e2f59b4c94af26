#include "TApplication.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Qt takes a runtime folder only when it is the user's own. The build gives the tests one that
// belongs to whoever configured it; a second user running the same tree (the unprivileged half
// of a run as root) gets a private one of its own for the run.
std::unique_ptr<TTempDir> OwnRuntimeFolder()
{
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && st.st_uid == ::geteuid())
        return nullptr;
    auto own = std::make_unique<TTempDir>();
    ::setenv("XDG_RUNTIME_DIR", own->Path().c_str(), 1);
    return own;
}

} // namespace

// GUI tests share the real application object, made before any test runs.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<TTempDir> runtime = OwnRuntimeFolder();
    TApplication app(argc, argv, "pagememo");
    app.SetTitle("テンプレート");
    return RUN_ALL_TESTS();
}
