# A one-node Slurm cluster for tests, on this machine, in a temporary folder: munged,
# slurmctld and slurmd from Debian's packages, with a generated key, its own socket and
# ports, and no systemd. Source it, call slurm_start DIR (exports SLURM_CONF for sbatch and
# the other clients) and trap slurm_stop, which ends every job and daemon it started by PID;
# if the test is killed without running its trap, a watchdog does it.
# slurm_missing prints why this machine cannot run one (not root, a program missing).

slurm_pids=()
slurm_dir=""
slurm_watchdog=""

slurm_missing() {
  [ "$(id -u)" -eq 0 ] || { echo "not root: slurmd must run as root to start jobs"; return 0; }
  local p
  for p in munged mungekey slurmctld slurmd sbatch squeue scontrol scancel sinfo python3; do
    command -v "$p" >/dev/null 2>&1 || { echo "$p is missing (bash scripts/setup.sh installs slurm-wlm and munge)"; return 0; }
  done
  return 1
}

# Two free TCP ports on the loopback, chosen by the kernel.
slurm_free_ports() {
  python3 - <<'PY'
import socket
socks = [socket.socket() for _ in range(2)]
for s in socks:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))
PY
}

# Waits up to $1 seconds for the command after it to succeed.
slurm_wait() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.3
  done
}

slurm_node_idle() { [ "$(sinfo -h -N -o '%t' 2>/dev/null)" = "idle" ]; }
# No job (or, given an id, no task of that job) is pending or running.
slurm_jobs_gone() { [ -z "$(squeue -h ${1:+-j "$1"} 2>/dev/null)" ]; }

slurm_start() {
  slurm_dir="$1"
  mkdir -p "$slurm_dir"/{state,spool,logs} && chmod 700 "$slurm_dir" || return 1
  local host cpus ports
  host=$(hostname -s)
  cpus=$(nproc)
  ports=$(slurm_free_ports) || return 1
  set -- $ports
  mungekey --create --force --keyfile="$slurm_dir/munge.key" --bits=1024 || return 1
  chmod 600 "$slurm_dir/munge.key"
  munged --foreground --force --socket="$slurm_dir/munge.sock" --key-file="$slurm_dir/munge.key" \
    --pid-file="$slurm_dir/munged.pid" --log-file="$slurm_dir/logs/munged.log" --seed-file="$slurm_dir/munge.seed" \
    >"$slurm_dir/logs/munged.out" 2>&1 &
  slurm_pids+=($!)
  slurm_wait 10 test -S "$slurm_dir/munge.sock" || { echo "munged did not start: $(cat "$slurm_dir"/logs/munged.*)"; return 1; }

  # Jobs start as soon as they are submitted or a CPU frees: the defaults (up to 3 s to
  # start a batch job, 2 s between scheduling passes) suit a busy cluster, and would be
  # most of a short test array's time here.
  cat >"$slurm_dir/slurm.conf" <<CONF
ClusterName=velmorant-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$1
SlurmdPort=$2
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm_dir/munge.sock
StateSaveLocation=$slurm_dir/state
SlurmdSpoolDir=$slurm_dir/spool
SlurmctldPidFile=$slurm_dir/slurmctld.pid
SlurmdPidFile=$slurm_dir/slurmd.pid
SlurmctldLogFile=$slurm_dir/logs/slurmctld.log
SlurmdLogFile=$slurm_dir/logs/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SwitchType=switch/none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0,sched_min_interval=50000
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MinJobAge=600
KillWait=5
SlurmdTimeout=30
InactiveLimit=0
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$slurm_dir/slurm.conf"
  slurmctld -D -i -f "$SLURM_CONF" >"$slurm_dir/logs/slurmctld.out" 2>&1 &
  slurm_pids+=($!)
  slurmd -D -N "$host" -f "$SLURM_CONF" >"$slurm_dir/logs/slurmd.out" 2>&1 &
  slurm_pids+=($!)
  slurm_wait 40 slurm_node_idle || {
    echo "the node did not come up: $(sinfo -N 2>&1 | tail -2)"
    tail -5 "$slurm_dir"/logs/slurm*.log "$slurm_dir"/logs/*.out
    return 1
  }
  # A test killed outright (a timeout's SIGKILL) runs no trap: this stops the cluster then.
  local parent=$$
  (
    trap - EXIT INT TERM
    while kill -0 "$parent" 2>/dev/null; do sleep 1; done
    slurm_stop
  ) >/dev/null 2>&1 &
  slurm_watchdog=$!
}

# Processes the daemons left (a job's slurmstepd and its tasks inherit SLURM_CONF from slurmd).
slurm_leftovers() {
  grep -lzxF "SLURM_CONF=$slurm_dir/slurm.conf" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}

slurm_stop() {
  [ -n "$slurm_dir" ] || return 0
  [ -n "$slurm_watchdog" ] && [ "$slurm_watchdog" != "$BASHPID" ] && kill "$slurm_watchdog" 2>/dev/null
  if [ -n "$(squeue -h 2>/dev/null)" ]; then
    scancel --full --quiet --user=root 2>/dev/null
    slurm_wait 15 slurm_jobs_gone
  fi
  local pid
  for pid in "${slurm_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${slurm_pids[@]}"; do
    slurm_wait 10 bash -c "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  for pid in $(slurm_leftovers); do [ "$pid" != "$$" ] && [ "$pid" != "$BASHPID" ] && kill -KILL "$pid" 2>/dev/null; done
  slurm_pids=()
  slurm_dir=""
  slurm_watchdog=""
}
