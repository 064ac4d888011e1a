# Shared by scripts/servers/start and scripts/servers/stop (sourced, not run).

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The environment file the tests source; it also records the servers' folder.
env_file=${XDS_SERVERS_ENV:-$repo/build-test/servers.env}

pg_bin=/usr/lib/postgresql/15/bin
pg_account=xdspg
marker=.xds-test-servers

log() { echo "servers: $*" >&2; }

is_root() { [[ $(id -u) -eq 0 ]]; }

# Runs a PostgreSQL program as the account that owns the cluster.
as_pg() {
  if is_root; then
    runuser -u "$pg_account" -- "$@"
  else
    "$@"
  fi
}

# The servers' folder: XDS_SERVERS_DIR when given, else the one recorded in the env file.
recorded_dir() {
  if [[ -n ${XDS_SERVERS_DIR:-} ]]; then
    echo "$XDS_SERVERS_DIR"
  elif [[ -f $env_file ]]; then
    sed -n "s/^export XDS_SERVERS_DIR='\(.*\)'$/\1/p" "$env_file" | head -n1
  fi
}

# True while process $1 runs (a zombie waiting to be reaped counts as ended).
pid_alive() {
  [[ -n ${1:-} ]] && kill -0 "$1" 2>/dev/null || return 1
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

# Waits up to $2 seconds for process $1 to end.
wait_gone() {
  local pid=$1 i
  for ((i = 0; i < $2 * 10; i++)); do
    pid_alive "$pid" || return 0
    sleep 0.1
  done
  return 1
}

# Stops the servers living in folder $1 and removes it.
stop_servers_in() {
  local dir=$1 pid
  [[ -n $dir && -d $dir ]] || return 0
  if [[ ! -e $dir/$marker ]]; then
    log "$dir is not a test servers folder; left alone"
    return 1
  fi
  if [[ -f $dir/mysql/mysqld.pid ]]; then
    pid=$(cat "$dir/mysql/mysqld.pid" 2>/dev/null || true)
    if pid_alive "$pid"; then
      kill -TERM "$pid" 2>/dev/null || true
      if ! wait_gone "$pid" 30; then
        log "MariaDB ($pid) did not stop in 30 s; killing it"
        kill -KILL "$pid" 2>/dev/null || true
        wait_gone "$pid" 5 || true
      fi
    fi
  fi
  if [[ -f $dir/pg/data/postmaster.pid ]]; then
    pid=$(head -n1 "$dir/pg/data/postmaster.pid" 2>/dev/null || true)
    if pid_alive "$pid"; then
      (cd "$dir/pg" && as_pg "$pg_bin/pg_ctl" -D "$dir/pg/data" -m fast -w -t 30 stop >/dev/null 2>&1) || true
      if pid_alive "$pid"; then
        log "PostgreSQL ($pid) did not stop in 30 s; killing it"
        kill -KILL "$pid" 2>/dev/null || true
        wait_gone "$pid" 5 || true
      fi
    fi
  fi
  rm -rf -- "$dir"
}
