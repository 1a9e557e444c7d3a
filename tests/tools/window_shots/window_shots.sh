#!/usr/bin/env bash
# usage: window_shots.sh <vlx6> <output folder>
# Runs vlx6 under xvfb-run with openbox, as a user would, and writes a PNG of each window and
# dialog it shows; checks on the way what a user sees: the main window's title without and with a
# project, the lock message of a second run on the open project, the exit code after closing, the
# settings written at closing (Forms, Docking, Bars), the height kept by a second run, and a new
# project made through Ctrl+N and saved through Ctrl+S, text typed into a topic and saved through
# Ctrl+S, read back by a script.
# Needs xvfb-run, openbox, xdotool, wmctrl and imagemagick's import. Prints one line per check and
# "window shots: N failed" at the end; the exit code is the number of failures (0: all passed).
set -uo pipefail
if [[ "${1:-}" != --inside ]]; then
  vlx6=$(readlink -f "${1:?vlx6}")
  out=$(mkdir -p "${2:?output folder}" && readlink -f "$2")
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$vlx6" "$out"
fi
vlx6=$2
out=$3
failed=0
home=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# A sanitizer build: the display's D-Bus library keeps a block to the end, which is no fault of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$home"
openbox >/dev/null 2>&1 &
sleep 1

check() {  # check <what> <condition...>
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failed=$((failed + 1)); fi
}
# The id of the first window of process <pid> whose title matches, waiting up to 60 s; empty when
# none. Asked again until found: a search fails as a whole when a window goes away during it, and
# a window of another run must never be taken for this one's.
window_of() {  # window_of <title pattern> <pid>
  local until=$((SECONDS + 60)) found
  while ((SECONDS < until)); do
    found=$(xdotool search --all --onlyvisible --pid "$2" --name "$1" 2>/dev/null | head -1)
    [[ -n $found ]] && { echo "$found"; return; }
    sleep 0.5
  done
}
gone() {  # gone <title pattern> <pid>: true once no visible window of <pid> matches, within 10 s
  local until=$((SECONDS + 10)) misses=0
  while ((SECONDS < until)); do
    # Two misses in a row: one may be a search that failed.
    if xdotool search --all --onlyvisible --pid "$2" --name "$1" >/dev/null 2>&1; then misses=0; else misses=$((misses + 1)); fi
    ((misses >= 2)) && return 0
    sleep 0.5
  done
  return 1
}
shot() {  # shot <name> <window id>: the window with its frame
  sleep 1
  import -window "$2" -frame "$out/$1.png" 2>/dev/null
  check "$1.png written" test -s "$out/$1.png"
}
setting() { grep -i -A20 "^\[.*\\\\$1\]" "$XDG_CONFIG_HOME/vellarix/settings.ini" 2>/dev/null | grep -i "^$2=" | head -1 | cut -d= -f2-; }
close_and_wait() {  # close_and_wait <window id> <pid> <name>
  wmctrl -i -c "$1"
  local waited=0
  while kill -0 "$2" 2>/dev/null && ((waited < 30)); do sleep 1; waited=$((waited + 1)); done
  if kill -0 "$2" 2>/dev/null; then
    # Still up: the screen shows what holds it; the run goes on without it.
    import -window root "$out/$3-still-running.png" 2>/dev/null
    # And what its threads are doing, where gdb is at hand.
    if command -v gdb >/dev/null; then
      gdb -p "$2" -batch -ex "thread apply all bt 30" >"$out/$3-still-running.txt" 2>&1
    fi
    kill -9 "$2" 2>/dev/null
  fi
  wait "$2"
  check "$3 exits 0 after closing" test $? -eq 0
}

# 1. No project: "Vellarix" and the version.
"$vlx6" >"$home/run1.log" 2>&1 &
pid=$!
id=$(window_of '^Vellarix [0-9.]+$' $pid)
check "main window titled Vellarix and the version" test -n "$id"
[[ -n $id ]] && shot main-window "$id" && close_and_wait "$id" $pid "vlx6"
check "closing writes Forms" test -n "$(setting Forms MainFrmHeight)"
check "closing writes Docking" test -n "$(setting Docking Layout)"
check "closing writes Bars" grep -qiF 'Bars\barQuickAccess\ItemLink000' "$XDG_CONFIG_HOME/vellarix/settings.ini"
height=$(setting Forms MainFrmHeight)

# 2. A second run keeps the height.
"$vlx6" >"$home/run2.log" 2>&1 &
pid=$!
id=$(window_of '^Vellarix [0-9.]+$' $pid)
[[ -n $id ]] && close_and_wait "$id" $pid "second vlx6"
check "a second run keeps MainFrmHeight ($height)" test "$(setting Forms MainFrmHeight)" = "$height"

# 3. With a project: "p.vlx - Vellarix"; a script on the open project meets the lock.
"$vlx6" --silent script "--execute=begin VlxProjects.NewProject('$home/p.vlx'); VlxProjects.SaveProject; VlxProjects.CloseProject; end." >/dev/null 2>&1
"$vlx6" "$home/p.vlx" >"$home/run3.log" 2>&1 &
pid=$!
id=$(window_of '^p\.vlx - Vellarix$' $pid)
check "main window titled p.vlx - Vellarix" test -n "$id"
if [[ -n $id ]]; then
  shot main-window-project "$id"
  "$vlx6" "$home/p.vlx" script "--execute=begin end." >"$home/locked.log" 2>&1
  check "a script on the open project prints the lock message" grep -q "already opened by another software or instance of Vellarix" "$home/locked.log"
  # 4. A second window on the open project shows the refusal as an error dialog.
  "$vlx6" "$home/p.vlx" >"$home/run4.log" 2>&1 &
  pid2=$!
  dialog=$(window_of '^Error$' $pid2)
  check "a second window shows the refusal in an Error dialog" test -n "$dialog"
  if [[ -n $dialog ]]; then
    shot error-dialog "$dialog"
    # Closing the window behind a modal dialog does nothing: Return until the dialog is gone.
    for attempt in 1 2 3; do
      xdotool windowactivate --sync "$dialog" key Return 2>/dev/null
      gone '^Error$' $pid2 && break
    done
  fi
  id2=$(window_of '^Vellarix [0-9.]+$' $pid2)
  check "the second window shows itself after the refusal" test -n "$id2"
  if [[ -n $id2 ]]; then close_and_wait "$id2" $pid2 "the second window"; else kill -9 $pid2 2>/dev/null; fi
  close_and_wait "$id" $pid "vlx6 p.vlx"
fi

# 5. Ctrl+N shows the new-project dialog with its defaults; Return creates the project and
# Ctrl+S saves it where the save dialog is told.
"$vlx6" >"$home/run5.log" 2>&1 &
pid=$!
id=$(window_of '^Vellarix [0-9.]+$' $pid)
if [[ -n $id ]]; then
  xdotool windowactivate --sync "$id" key ctrl+n 2>/dev/null
  dialog=$(window_of '^New project\.\.\.$' $pid)
  check "Ctrl+N shows New project..." test -n "$dialog"
  if [[ -n $dialog ]]; then
    shot new-project-dialog "$dialog"
    xdotool windowactivate --sync "$dialog" key Return 2>/dev/null
    sleep 2
    xdotool windowactivate --sync "$id" key ctrl+s 2>/dev/null
    save=$(window_of '^Save' $pid)
    check "Ctrl+S asks for a file" test -n "$save"
    if [[ -n $save ]]; then
      # The dialog takes keys only once it has filled itself; until the file is written it is
      # typed into again, the name field cleared first.
      for attempt in 1 2 3; do
        sleep 1
        xdotool search --all --onlyvisible --pid $pid --name '^Save' >/dev/null 2>&1 || break
        xdotool windowactivate --sync "$save" key ctrl+a type --delay 20 "$home/new.vlx" 2>/dev/null
        xdotool key Return 2>/dev/null
        waited=0
        while [[ ! -s $home/new.vlx ]] && ((waited < 10)); do sleep 1; waited=$((waited + 1)); done
        [[ -s $home/new.vlx ]] && break
      done
      sleep 1
    fi
  fi
  close_and_wait "$id" $pid "vlx6 after a new project"
  contents=$(sqlite3 "$home/new.vlx" "SELECT group_concat(caption, '|') FROM (SELECT caption FROM topics WHERE idparent IN (SELECT idtopics FROM topics) ORDER BY rowid)" 2>/dev/null)
  check "the new project holds the six default topics ($contents)" \
    test "$contents" = "Introduction|Welcome|What's new|Getting Started|System requirements|Getting help"
  parents=$(sqlite3 "$home/new.vlx" "SELECT group_concat(t.caption || '<' || p.caption, '|') FROM topics t JOIN topics p ON t.idparent = p.idtopics WHERE t.caption IN ('Welcome', 'Getting help')" 2>/dev/null)
  check "its indented lines are children ($parents)" test "$parents" = "Welcome<Introduction|Getting help<Getting Started"
  check "the new project's language is 1033" test "$(sqlite3 "$home/new.vlx" "SELECT language FROM projects" 2>/dev/null)" = 1033
fi

# 6. Text typed into a topic and Ctrl+S: a script run reads the saved body back.
"$vlx6" --silent script "--execute=var t: string; begin VlxProjects.NewProject('$home/t.vlx'); t := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(t, 'Typed here'); VlxTopics.MoveTopic(t, VlxTopics.GetProjectTopic, vtamAddChild); VlxProjects.SaveProject; VlxProjects.CloseProject; end." >/dev/null 2>&1
"$vlx6" "$home/t.vlx" >"$home/run6.log" 2>&1 &
pid=$!
id=$(window_of '^t\.vlx - Vellarix$' $pid)
check "main window titled t.vlx - Vellarix" test -n "$id"
if [[ -n $id ]]; then
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --window "$id" $((WIDTH / 2)) $((HEIGHT / 2)) click 1 2>/dev/null
  sleep 1
  xdotool type --delay 30 "Hello from the keyboard" 2>/dev/null
  xdotool key ctrl+s 2>/dev/null
  sleep 2
  shot topic-editor "$id"
  close_and_wait "$id" $pid "vlx6 after typing into a topic"
  body=$("$vlx6" "$home/t.vlx" --silent script "--execute=var e: TObject; begin e := VlxEditor.CreateTemporaryEditor; VlxEditor.InsertTopicContent(e, VlxTopics.GetTopicNext(VlxTopics.GetProjectTopic)); WriteLn('[' + VlxEditor.GetContentAsText(e) + ']'); VlxEditor.DestroyTemporaryEditor(e); end." 2>/dev/null | grep '^\[')
  check "the saved topic holds the typed text ($body)" test "$body" = "[Hello from the keyboard]"
fi

echo "window shots: $failed failed"
exit $failed
