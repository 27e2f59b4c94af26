#pragma once

#include <string>
#include <string_view>
#include <vector>

// The temporary files that durable writes fill beside their target, the same on every system:
// ".<name>.tmp" and eight random letters or digits, opened through the system-call seam.

/// Opens a fresh temporary file beside `target`, for writing, readable by its owner alone,
/// and puts its name in `tempName`; -1 when none can be created.
int CreateTemp(const std::string& target, std::string& tempName);

/// Writes `pieces` in order to `fd`; small ones are gathered first, so that a file of many
/// short pieces still goes out in large writes. False when a write fails or falls short.
bool WritePieces(int fd, const std::vector<std::string_view>& pieces);

/// True for the name of a temporary file that a replace of the file named `base` makes.
bool IsTempNameOf(std::string_view name, std::string_view base);

/// True for the name of a temporary file that a replace of any file makes.
bool IsTempName(std::string_view name);
