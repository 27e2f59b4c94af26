/* Times a program's start-up from outside, as a user sees it: starts the program, waits for
 * its window to be mapped and for the window's first frame that is not one flat colour,
 * then ends the program politely and reports its peak memory.
 *
 *   pm_firstpaint [-t TIMEOUT_MS] [-s SETTLE_MS] [-l LOG] [-d DUMP.ppm] PROGRAM [ARG...]
 *
 * The program gets a clean environment: only DISPLAY, XDG_RUNTIME_DIR and HOME are passed
 * on. Its window is the viewable one whose _NET_WM_PID is the child's pid. The window's
 * pixels are read with XGetImage every millisecond. Prints one line:
 *
 *   map_ms=M paint_ms=P cpu_ms=C shown_kb=H peak_kb=R exit_ms=E status=S
 *
 * cpu_ms is the CPU time the program's threads had used when the first frame was seen.
 * shown_kb is VmHWM SETTLE_MS after the first frame (the pages loaded and shown); peak_kb is
 * the peak over the whole life, the write at the end included: the larger of the last VmHWM
 * read before the child ended and wait4's maximum resident set size. exit_ms is the time
 * from SIGTERM until the child has ended (its exit write included). */

#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { PollNs = 1000000, ExitPollNs = 1000000, MaxEnv = 4, TreeDepth = 3 };

static const char* PassedEnv[] = {"DISPLAY", "XDG_RUNTIME_DIR", "HOME"};

static double NowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static void SleepUntil(struct timespec* next, long stepNs)
{
    next->tv_nsec += stepNs;
    while (next->tv_nsec >= 1000000000L) {
        next->tv_nsec -= 1000000000L;
        next->tv_sec += 1;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > next->tv_sec || (now.tv_sec == next->tv_sec && now.tv_nsec > next->tv_nsec)) {
        *next = now; /* fell behind: poll again at once, keep the step from here */
        return;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, next, NULL) == EINTR) {
    }
}

/* Windows go away while we look at them; those errors are expected. */
static int IgnoreXError(Display* dpy, XErrorEvent* event)
{
    (void)dpy;
    (void)event;
    return 0;
}

static long WindowPid(Display* dpy, Window w, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = (long)*(unsigned long*)data;
    if (data)
        XFree(data);
    return pid;
}

/* The viewable window of `pid` at or below `w` (a window manager puts it in a frame). */
static Window FindWindow(Display* dpy, Window w, Atom pidAtom, long pid, int depth, XWindowAttributes* attrs)
{
    if (WindowPid(dpy, w, pidAtom) == pid && XGetWindowAttributes(dpy, w, attrs) &&
        attrs->map_state == IsViewable && attrs->width > 1 && attrs->height > 1)
        return w;
    if (depth == 0)
        return 0;
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindWindow(dpy, children[i], pidAtom, pid, depth - 1, attrs);
    }
    if (children)
        XFree(children);
    return found;
}

static int IsFlat(XImage* image)
{
    const unsigned long mask = image->red_mask | image->green_mask | image->blue_mask;
    if (image->bits_per_pixel == 32 && mask != 0) {
        const uint32_t m = (uint32_t)mask;
        const uint32_t first = *(const uint32_t*)image->data & m;
        for (int y = 0; y < image->height; ++y) {
            const uint32_t* row = (const uint32_t*)(image->data + (size_t)y * (size_t)image->bytes_per_line);
            for (int x = 0; x < image->width; ++x)
                if ((row[x] & m) != first)
                    return 0;
        }
        return 1;
    }
    const unsigned long first = XGetPixel(image, 0, 0);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (XGetPixel(image, x, y) != first)
                return 0;
    return 1;
}

static void DumpPpm(XImage* image, const char* path)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
                                          (unsigned char)p};
            fwrite(rgb, 1, 3, f);
        }
    fclose(f);
}

static long VmHwmKb(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    fclose(f);
    return kb;
}

/* CPU time that all threads of `pid` have run so far, from the scheduler's statistics. */
static double CpuMs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return -1;
    double ns = 0;
    struct dirent* entry;
    while ((entry = readdir(tasks)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        char stat[320];
        snprintf(stat, sizeof stat, "/proc/%d/task/%s/schedstat", (int)pid, entry->d_name);
        FILE* f = fopen(stat, "r");
        unsigned long long run = 0;
        if (f && fscanf(f, "%llu", &run) == 1)
            ns += (double)run;
        if (f)
            fclose(f);
    }
    closedir(tasks);
    return ns / 1e6;
}

static pid_t Start(char** argv, const char* log)
{
    char* env[MaxEnv + 1];
    int n = 0;
    for (size_t i = 0; i < sizeof PassedEnv / sizeof PassedEnv[0]; ++i) {
        const char* value = getenv(PassedEnv[i]);
        if (!value)
            continue;
        char* entry = malloc(strlen(PassedEnv[i]) + strlen(value) + 2);
        sprintf(entry, "%s=%s", PassedEnv[i], value);
        env[n++] = entry;
    }
    env[n] = NULL;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log ? log : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execve(argv[0], argv, env);
        perror(argv[0]);
        _exit(127);
    }
    return pid;
}

/* Ends the child with SIGTERM, waiting up to `timeoutMs`; SIGKILL after that. `hwmKb` keeps
 * the last VmHWM read while the child writes its pages and ends. */
static int Stop(pid_t pid, double timeoutMs, struct rusage* usage, long* hwmKb, double* exitMs)
{
    const double sent = NowMs();
    kill(pid, SIGTERM);
    const double deadline = sent + timeoutMs;
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        int status = 0;
        const pid_t done = wait4(pid, &status, WNOHANG, usage);
        if (done == pid) {
            *exitMs = NowMs() - sent;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        const long kb = VmHwmKb(pid);
        if (kb > *hwmKb)
            *hwmKb = kb;
        if (NowMs() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, usage);
            return -1;
        }
        SleepUntil(&next, ExitPollNs);
    }
}

int main(int argc, char** argv)
{
    double timeoutMs = 20000, settleMs = 500;
    const char* log = NULL;
    const char* dump = NULL;
    int opt;
    while ((opt = getopt(argc, argv, "+t:s:l:d:")) != -1) {
        switch (opt) {
        case 't': timeoutMs = atof(optarg); break;
        case 's': settleMs = atof(optarg); break;
        case 'l': log = optarg; break;
        case 'd': dump = optarg; break;
        default: return 2;
        }
    }
    if (optind >= argc) {
        fprintf(stderr, "usage: %s [-t TIMEOUT_MS] [-s SETTLE_MS] [-l LOG] [-d DUMP.ppm] PROGRAM [ARG...]\n",
                argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "%s: cannot open display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(dpy);

    const double t0 = NowMs();
    const pid_t pid = Start(argv + optind, log);
    if (pid < 0) {
        perror("fork");
        return 1;
    }
    double mapMs = -1, paintMs = -1, cpuMs = -1;
    Window win = 0;
    XWindowAttributes attrs;
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const char* failure = NULL;
    while (paintMs < 0) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            failure = "the program ended before its first frame";
            break;
        }
        if (NowMs() - t0 > timeoutMs) {
            failure = "timed out";
            break;
        }
        if (!win) {
            win = FindWindow(dpy, root, pidAtom, (long)pid, TreeDepth, &attrs);
            if (win)
                mapMs = NowMs() - t0;
        }
        if (win) {
            XImage* image =
                XGetImage(dpy, win, 0, 0, (unsigned)attrs.width, (unsigned)attrs.height, AllPlanes, ZPixmap);
            if (image) {
                if (!IsFlat(image)) {
                    paintMs = NowMs() - t0;
                    cpuMs = CpuMs(pid);
                    if (dump)
                        DumpPpm(image, dump);
                }
                XDestroyImage(image);
            } else if (!XGetWindowAttributes(dpy, win, &attrs) || attrs.map_state != IsViewable) {
                win = 0; /* unmapped again or gone: look for it anew */
            }
        }
        SleepUntil(&next, PollNs);
    }
    if (failure) {
        struct rusage usage;
        long ignored = 0;
        double ignoredMs = 0;
        Stop(pid, 1000, &usage, &ignored, &ignoredMs);
        fprintf(stderr, "%s: %s: %s\n", argv[0], argv[optind], failure);
        return 1;
    }

    struct timespec settle;
    clock_gettime(CLOCK_MONOTONIC, &settle);
    const double settleEnd = NowMs() + settleMs;
    while (NowMs() < settleEnd)
        SleepUntil(&settle, PollNs);
    const long shownKb = VmHwmKb(pid);
    long endKb = shownKb;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    double exitMs = -1;
    const int status = Stop(pid, timeoutMs, &usage, &endKb, &exitMs);
    const long peakKb = endKb > usage.ru_maxrss ? endKb : usage.ru_maxrss;
    printf("map_ms=%.2f paint_ms=%.2f cpu_ms=%.2f shown_kb=%ld peak_kb=%ld exit_ms=%.2f status=%d\n", mapMs,
           paintMs, cpuMs, shownKb, peakKb, exitMs, status);
    XCloseDisplay(dpy);
    return status == -1 ? 1 : 0;
}
