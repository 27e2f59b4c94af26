#include "TApplication.h"

// The GUI half's own application object, the one of the window system this is built for: the
// half's CMake file puts its folder on the include path.
#include "ApplicationImpl.h"

#include "ErrorText.h"
#include "SysUtils.h"

#include <cstdio>
#include <exception>
#include <utility>

TApplication* Application = nullptr;

// The calls that every window system answers alike: the application object hands them on to
// its own, the half's TApplicationImpl. The icon's picture is each half's own.

TApplication::TApplication(int& argc, char** argv, const std::string& name)
    : m_impl(std::make_unique<TApplicationImpl>(argc, argv, name, *this))
{
    Application = this;
}

TApplication::~TApplication()
{
    m_impl->Shutdown();
    Application = nullptr;
}

const std::string& TApplication::Title() const
{
    return m_impl->Title();
}

void TApplication::SetTitle(const std::string& title)
{
    m_impl->SetTitle(title);
}

const std::string& TApplication::ExeName() const
{
    return m_impl->ExeName();
}

void TApplication::SetIcon(const std::string& path)
{
    m_impl->SetIcon(path);
}

TForm* TApplication::MainForm() const
{
    return m_impl->MainForm();
}

int TApplication::Run()
{
    return m_impl->Run();
}

void TApplication::Terminate()
{
    m_impl->Terminate();
}

bool TApplication::DestroyForms()
{
    return m_impl->DestroyForms();
}

bool TApplication::EndingBySignal() const
{
    return m_impl->EndingBySignal();
}

bool TApplication::DestroyingForms() const
{
    return m_impl->DestroyingForms();
}

void TApplication::Guard(const std::function<void()>& step)
{
    (void)m_impl->Attempt(step);
}

bool TApplication::Attempt(const std::function<void()>& step)
{
    return m_impl->Attempt(step);
}

void TApplication::ShowException(const std::string& message)
{
    m_impl->ShowException(message);
}

void TApplication::ShowNotice(const std::string& message)
{
    m_impl->ShowNotice(message);
}

void TApplication::PrintException(const std::string& message)
{
    m_impl->PrintException(message);
}

TApplication::TErrorSink TApplication::SetErrorSink(TErrorSink sink)
{
    return m_impl->SetErrorSink(std::move(sink));
}

std::chrono::steady_clock::time_point TApplication::LastInput() const
{
    return m_impl->LastInput();
}

void TApplication::ListenForSecondStarts(int folder)
{
    m_impl->ListenForSecondStarts(folder);
}

void TApplication::Adopt(TForm* form)
{
    m_impl->Adopt(form);
}

void TApplication::Defer(std::function<void()> create)
{
    m_impl->Defer(std::move(create));
}

std::string ApplicationExeName()
{
    return Application ? Application->ExeName() : ExecutablePath();
}

std::string WithFullStop(std::string message)
{
    if (message.empty() || message.back() != '.')
        message += '.';
    return message;
}

// The steps of the half's application object that no window system does its own way: a step
// run inside the catch, where its error goes, and the forms whose creation waits.

bool TApplicationImpl::Attempt(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("unknown error");
    }
    return false;
}

void TApplicationImpl::ShowException(const std::string& message)
{
    const std::string text = WithFullStop(message);
    if (m_errorSink) {
        m_errorSink(text);
        return;
    }
    if (!m_running && m_endedBySignal) {
        PrintException(text);
        return;
    }
    // Inside the loop the box waits for the message at hand to be done.
    if (m_running)
        Post([this, text] { ShowErrorBox(text); });
    else
        ShowErrorBox(text);
}

void TApplicationImpl::PrintException(const std::string& message)
{
    const std::string text = WithFullStop(message);
    if (m_errorSink)
        m_errorSink(text);
    else
        std::fprintf(stderr, "%s: %s\n", m_exeName.c_str(), text.c_str());
}

void TApplicationImpl::CreateDeferredForms()
{
    std::vector<std::function<void()>> creators;
    creators.swap(m_deferred);
    for (const auto& create : creators)
        create();
}
