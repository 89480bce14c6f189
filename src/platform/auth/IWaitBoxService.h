#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qzr::platform {

class IWaitBox {
public:
    virtual ~IWaitBox() = default;
    virtual void Close() = 0;
};

// A box that tells the user the program waits for something outside it, with one button to give up. The
// user interface registers its message box manager under this interface.
class IWaitBoxService {
public:
    virtual ~IWaitBoxService() = default;
    // `onClosed` runs once, however the box closes (its button, the window's close, Close()).
    virtual std::shared_ptr<IWaitBox> ShowWaitBox(const std::string& text, const std::string& title,
                                                  const std::string& buttonText,
                                                  std::function<void()> onClosed) = 0;
};

}  // namespace qzr::platform
