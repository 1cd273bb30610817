# Start-up: the time from process start to the end of a trivial script.
print("ok")
