#include "TApplication.h"

#include <gtest/gtest.h>

// GUI tests share the real application object, made before any test runs.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv, "pagememo");
    app.SetTitle("テンプレート");
    return RUN_ALL_TESTS();
}
